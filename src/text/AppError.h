#pragma once

#include <stdexcept>
#include <string>

// A failure that a command does not handle itself (a file error, a text that is not a number).
// It ends the command; the application's default error report shows what(), which is UTF-8.
class AppError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
