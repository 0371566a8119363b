#include "OpenPictureStore.h"

#include "PostgresPictureStore.h"
#include "SqlitePictureStore.h"

std::unique_ptr<PictureStore> OpenPictureStore(const ServiceOptions& options, std::string& where, std::string& error) {
    if (options.database.empty()) {
        auto store = std::make_unique<SqlitePictureStore>();
        if (!store->Open(options.dataDir, error))
            return nullptr;
        where = "data: " + options.dataDir;
        return store;
    }
    PostgresPool::Settings settings;
    settings.uri = options.database;
    settings.size = options.databaseConnections;
    auto store = std::make_unique<PostgresPictureStore>(settings, options.pictureFolder);
    if (!store->Open(error))
        return nullptr;
    where = "database: " + store->Describe();
    if (!options.pictureFolder.empty())
        where += ", pictures: " + options.pictureFolder;
    return store;
}
