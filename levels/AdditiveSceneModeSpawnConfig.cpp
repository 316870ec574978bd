/*
 * Maps a level number to a scene name and converts the scene list to and from text. Numbers inside
 * the list index it directly; others go through the shuffle, which Init builds and GetWithShuffle
 * creates on demand.
 */
#include "levels/AdditiveSceneModeSpawnConfig.h"

#include "engine/core/Log.h"

namespace wh::levels {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

void AdditiveSceneModeSpawnConfig::Init() {
    const int32_t count = Count();
    if (count == 0) {
        const std::string where = Address().empty() ? AssetName() : "assets/" + Address() + ".json";
        Log::Error(
            Format("%s: AdditiveSceneModeSpawnConfig '%s': SceneNames is empty; add at least one level "
                   "scene",
                   where.c_str(), AssetName().c_str()));
        randomIDShuffle.reset();
        return;
    }
    // A start that leaves nothing to shuffle falls back to the whole list. With 5 scenes, a start
    // of 2 shuffles 3 of them, while a start of 5 becomes 0.
    if (count - _shuffleStartId <= 0 || _shuffleStartId < 0) _shuffleStartId = 0;
    randomIDShuffle = std::make_unique<RandomIDShuffle>(ShuffleSaveKey, count - _shuffleStartId);
}

std::string AdditiveSceneModeSpawnConfig::GetWithShuffle(int32_t id) {
    const int32_t count = Count();
    if (count == 0) return {};
    if (id >= 0 && id < count) return SceneNames[static_cast<size_t>(id)];
    // Has to come before _shuffleStartId is read below, because Init may reset it.
    if (!randomIDShuffle) Init();
    const int32_t n = id - _shuffleStartId;
    // With 5 scenes and a start of 2, id 7 gives n = 5; if the shuffle returns 1, the result is
    // SceneNames[3]. The sum is 64-bit so that it cannot overflow.
    const int64_t v = static_cast<int64_t>(randomIDShuffle->Get(n)) + _shuffleStartId;
    const int64_t m = v % count;
    return SceneNames[static_cast<size_t>(m < 0 ? m + count : m)];
}

std::string AdditiveSceneModeSpawnConfig::ToConfigString() const {
    std::string text;
    for (const std::string& name : SceneNames) text += name + ";";
    return text;
}

void AdditiveSceneModeSpawnConfig::ApplyConfigFromString(std::string_view from) {
    std::vector<std::string> names;
    size_t start = 0;
    // The last part needs no closing separator: when none is found, end is the text's size and the
    // next start ends the loop.
    while (start <= from.size()) {
        const size_t end = std::min(from.find(';', start), from.size());
        const std::string_view part = Trim(from.substr(start, end - start));
        if (!part.empty()) names.emplace_back(part);
        start = end + 1;
    }
    if (!names.empty()) SceneNames = std::move(names);
}

} // namespace wh::levels
