// The reading of a command line that tarnwell-render and tarnwell share: what
// the command-line library refuses, said as these programs say it.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

// Parses argv with `app`, letting through what no option takes: those
// arguments are returned in order, for the caller to answer (an unknown
// option, a stray word). What the library refuses is thrown as RenderError,
// one line that ends "(see --help)".
std::vector<std::string> parseCommandLine(CLI::App& app, int argc, char** argv);
