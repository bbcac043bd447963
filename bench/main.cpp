// movarin-sql-bench FILE [FIGURE...]: prints "name seconds" per figure, then peak_rss_mb.
// movarin-sql-bench --list: the figures' names.
#include <QApplication>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "Bench.h"
#include "Platform.h"

std::vector<Figure>& Figures() {
    // A function-local static, so figures registering from other files' static initialisers find
    // the vector built whatever order those files start in.
    static std::vector<Figure> figures;
    return figures;
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        // Only one trailing CR is dropped, so CR LF and LF both end a line while a CR inside a
        // line stays.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Figure& figure : Figures())
            std::printf("%s\n", figure.name.c_str());
        return 0;
    }
    if (argc < 2) {
        std::cerr << "usage: movarin-sql-bench FILE [FIGURE...]\n";
        return 2;
    }
    // Offscreen unless the caller already chose a platform, so the figures run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KeepFreedLinesForReuse();
    QApplication app(argc, argv);
    const std::string file = argv[1];
    for (const Figure& figure : Figures()) {
        // With no names given every figure runs; otherwise a figure runs when any argument matches
        // its name, and names matching none are ignored.
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i)
            wanted = wanted || figure.name == argv[i];
        if (!wanted)
            continue;
        std::printf("%s %.4f\n", figure.name.c_str(), figure.run(file));
        std::fflush(stdout);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes.
    std::printf("peak_rss_mb %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
