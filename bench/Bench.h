#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// The benchmark's figures: each one runs on the file given on the command line and returns
// its time in seconds. Figures register themselves from their own files.
struct Figure {
    std::string name;
    std::function<double(const std::string& file)> run;
};

std::vector<Figure>& Figures();

struct RegisterFigure {
    RegisterFigure(std::string name, std::function<double(const std::string&)> run) {
        Figures().push_back({std::move(name), std::move(run)});
    }
};

// Seconds taken by f.
template <typename F> double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The file's lines as the loader would give them (CR LF or LF ends a line).
std::vector<std::string> ReadLines(const std::string& file);
