#pragma once
#include <memory>
#include <string>

#include "Options.h"
#include "PictureStore.h"

// The store the options name: PostgreSQL with --db, otherwise SQLite and the data folder. `where` describes it for the
// start-up line, without a password; null with the reason in `error` when it cannot be opened.
std::unique_ptr<PictureStore> OpenPictureStore(const ServiceOptions& options, std::string& where, std::string& error);
