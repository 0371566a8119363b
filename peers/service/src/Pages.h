#pragma once
#include <string>

#include "PictureStore.h"

// The HTML pages a user reaches from the client: plain, with the site's own style sheet and script only, in Russian.
// The site's style sheet and the editor's script, the only ones its pages load (served at these paths).
extern const char* const kSiteStylePath;
extern const char* const kEditorScriptPath;
const char* SiteStyle();
const char* EditorScript();

std::string IndexPage();
std::string PicturePage(const Picture& picture, const std::string& publicUrl);
std::string GonePage();
std::string NotFoundPage();
std::string UnavailablePage();
// The online editor: a drawing canvas over the picture and the comment, both saved with the editor secret.
std::string EditorPage(const Picture& picture, const std::string& secret);
std::string EditorRefusedPage();
// `version` and `userId` come from the help address the client builds; they are shown, escaped.
std::string HelpPage(const std::string& version, const std::string& userId);
