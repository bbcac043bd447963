// Saves a file as the program does, for tests on real file systems:
//   save_probe save TARGET SOURCE   writes SOURCE's bytes to TARGET
//   save_probe undo TARGET          puts back the old bytes of a save cut short
// Prints the error message and exits with 1 when the save fails.
#include <cstdio>
#include <cstring>

#include "AppError.h"
#include "TextFile.h"

int main(int argc, char** argv) {
    try {
        if (argc == 4 && std::strcmp(argv[1], "save") == 0) {
            textfile::WriteFile(argv[2], textfile::ReadWholeFile(argv[3]));
            return 0;
        }
        if (argc == 3 && std::strcmp(argv[1], "undo") == 0)
            return textfile::UndoInterruptedSave(argv[2]) ? 0 : 1;
    } catch (const AppError& e) {
        std::puts(e.what());
        return 1;
    }
    std::fputs("usage: save_probe save TARGET SOURCE | undo TARGET\n", stderr);
    return 2;
}
