/* A folder the user or a mod named, checked and turned into the file: URI
 * the desktop's opener shows in its file manager. No state; nothing
 * thrown. */
#ifndef QUILLON_LAUNCHER_CONTENT_FOLDER_URI_H
#define QUILLON_LAUNCHER_CONTENT_FOLDER_URI_H

#include <string>

/* True when the folder (relative to the working directory) is a directory,
 * with its URI; otherwise the reason in error ("No folder selected.", the
 * system's message, "The selected folder does not exist." for another
 * kind of file, or "Invalid folder path: ..."). */
bool check_selected_folder(const char* folder, std::string& uri, std::string& error);
/* "file://" and the path's lexically normal form, every byte but the
 * unreserved characters and "/" percent-encoded in upper-case hex. */
std::string file_uri_from_path(const std::string& path);

#endif
