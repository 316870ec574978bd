// Checks the asset folder before anything is read from it, so that a wrong --assets says what is wrong
// with the folder instead of a later "scene build index 0 is not in the build list".
#pragma once

#include <string>

namespace wh::app {

// False with a reason naming the folder as given when `folder` cannot be an asset folder: it does not
// exist, is not a folder, is empty, or has no readable build list (build.json). `option` names where the
// folder came from in the message ("--assets" or "the asset folder").
bool CheckAssetFolder(const std::string& folder, const std::string& option, std::string& error);

} // namespace wh::app
