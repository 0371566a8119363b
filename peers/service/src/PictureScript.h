#pragma once
// The picture page's script, served as a file of the site (the pages' policy allows no inline script): it copies
// the picture's link from the page's button and shows the upload time in the viewer's local time.
extern const char* const kPictureScriptPath;
const char* PictureScript();
