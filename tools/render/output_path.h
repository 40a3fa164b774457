// Where an output is written and whether it may be: the renderer never
// replaces its own input, nor an existing file the user has not let it replace.
#pragma once

#include <string>

// The file to write for OUTPUT: OUTPUT itself, or, when it is a symbolic link,
// the file the link leads to (so the link stays and its target gets the render).
// Throws RenderError when OUTPUT is the input (compared by device and inode, so
// also through another path or a link), a folder, or an existing file without
// `overwrite`. "-" is standard output, refused when it is a terminal.
std::string outputTarget(const std::string& output, const std::string& input, bool overwrite);

// The folder part of a path with its closing '/', or "" for a bare file name.
std::string folderOf(const std::string& path);

// The file a path names once its symbolic links are followed (the path itself
// when it is no link, or a link that leads nowhere yet).
std::string followLinks(const std::string& output);
