// Writes the "Python scripting" page of the user's guide from the module's
// own tables: korvan_pyref OUTPUT.htm (run by the build).
#include "python/python.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvan_pyref OUTPUT.htm\n");
        return 2;
    }
    const std::filesystem::path path = argv[1];
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << PythonReferenceHtml();
        if (!file.good()) {
            std::fprintf(stderr, "korvan_pyref: %s could not be written\n", temporary.c_str());
            return 1;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::fprintf(stderr, "korvan_pyref: %s: %s\n", path.c_str(), error.message().c_str());
        return 1;
    }
    return 0;
}
