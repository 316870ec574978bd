// The platform's side of an error that escapes the game. Errors are exceptions in the game's wiring and
// content (injection, containers, extension helpers); a backend runs each call into the game through
// CallGame, so that none of them crosses a C callback or the browser's event loop.
#pragma once

#include "engine/core/Log.h"

#include <exception>
#include <optional>
#include <string>

namespace wh::platform {

// Runs `body`; when an error escapes it, logs "<where>: <what>" at error level and returns that text.
template <class F> std::optional<std::string> CallGame(const char* where, F&& body) {
    std::string error;
    try {
        body();
        return std::nullopt;
    } catch (const std::exception& e) {
        error = Format("%s: %s", where, e.what());
    } catch (...) {
        error = Format("%s: an error of unknown type", where);
    }
    Log::Error(error);
    return error;
}

} // namespace wh::platform
