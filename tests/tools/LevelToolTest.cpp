/*
 * Tests the sprint layout and the finish checker on small asset folders written to a temporary
 * directory. The fixture writes a track template, a runner template and an empty catalog, and each
 * fixture test adds a level built as JSON text. Check loads a level and collects the checker's
 * problems; Layout loads it, places the finish and saves it back. Tests then reload the file or
 * read its text, so they judge what reached the disk. The last test stands outside the fixture and
 * runs the checker over two levels of the source tree.
 */
#include "tools/level/LevelDocument.h"
#include "tools/level/SprintFinish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wh::tools {
namespace {

namespace fs = std::filesystem;

// An asset folder in a temporary directory: a catalog, the files a test writes, and levels to open.
class LevelToolTest : public ::testing::Test {
protected:
    // The folder carries the test's name, so the tests of this fixture do not share files. It is
    // cleared first because a run that was cut short leaves its folder behind, and stale files
    // would mix with the new ones.
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("wh-level-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "levels");
        fs::create_directories(root / "templates");
        Write("catalog.json", R"({"addresses": {}})");
        Write("templates/Track.json", TrackTemplate);
        Write("templates/Runner.json", RunnerTemplate);
        std::string bare = TrackTemplate;
        // The 43 characters are the whole collider entry with its trailing comma, so the component
        // list stays valid JSON. In Bare.json the finish component therefore moves from index 1 to
        // index 0.
        bare.replace(bare.find(R"({"type": "BoxCollider", "IsTrigger": true},)"), 43, "");
        Write("templates/Bare.json", bare);
    }
    void TearDown() override { fs::remove_all(root); }

    // Binary mode on writing and reading keeps line ends as they are, so texts can be compared
    // byte for byte. The stream does not create folders: `file` must lie in one that SetUp made.
    void Write(const std::string& file, const std::string& text) {
        std::ofstream out(root / file, std::ios::binary);
        out << text;
    }
    std::string Read(const std::string& file) const {
        std::ifstream in(root / file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Path(const std::string& file) const { return (root / file).string(); }
    // A level that fails to load is not passed to CheckFinish, so the result then holds the load
    // problems alone.
    std::vector<Problem> Check(const std::string& file) {
        std::vector<Problem> problems;
        if (auto level = LevelDocument::Load(Path(file), problems)) CheckFinish(*level, problems);
        return problems;
    }
    // Saves only when the layout succeeds, so a refused layout leaves the file alone. Problems of
    // loading, layout and saving all arrive in the one returned list, and an empty list means the
    // file was laid out and written.
    std::vector<Problem> Layout(const std::string& file) {
        std::vector<Problem> problems;
        auto level = LevelDocument::Load(Path(file), problems);
        if (level && LayoutSprint(*level, problems)) level->Save(problems);
        return problems;
    }
    // A level with the finish instance 500 and the competitors 601 to 600 + `runners`; `datas` replaces its
    // CompetitorDatas when given.
    static std::string Level(int runners, const std::string& datas = "") {
        std::string list;
        // Runner i gets id 601 + i, grade i and lane end 12 + i, and all share lane start 11. In
        // Level(3) the last one is 603 with grade 2 and lane end 14, the last lane end of the
        // track template, so `runners` must not exceed 3 when a test needs real lanes.
        for (int i = 0; i < runners; ++i) {
            const std::string id = std::to_string(601 + i);
            list += std::string(i ? ", " : "") + R"({"CompetitorGrade": )" + std::to_string(i) +
                    R"(, "MaxSpeed": 8, "StartPoint": {"ref": [500, 11]}, "FinishPoint": {"ref": [500, )" +
                    std::to_string(12 + i) + R"(]}, "Competitor": {"ref": )" + id +
                    R"(, "component": "CompetitorViewComponent"}})";
        }
        // Each object stands on a line of its own, which the layout needs to rewrite it in place.
        // The order fixes the pointers the tests expect: the finish is /objects/2. Its override
        // sets SprintDistance 30 against the template's 40, so a test can tell which of the two
        // was used.
        std::string text =
            "{\n  \"objects\": [\n"
            R"(    {"id": 1, "name": "Level", "parent": null, "components": []},)"
            "\n"
            R"(    {"id": 2, "name": "LevelData", "parent": 1, "components": [{"type": "LevelTemplate", "LevelData": {"InitialMoney": 5, "Finish": {"ref": 500, "component": "FinishSprintViewComponent"}}}]},)"
            "\n"
            R"(    {"id": 500, "name": "Finish", "template": "templates/Track", "parent": 1, "transform": {"position": [0, 0, 100]}, "overrides": [{"component": "FinishSprintViewComponent", "fields": {"SprintDistance": 30, "CompetitorDatas": [)" +
            (datas.empty() ? list : datas) + "]}}]}";
        // The finish line ends without a comma, so each runner brings its own in front. The list
        // stays valid for 0 runners too.
        for (int i = 0; i < runners; ++i)
            text += ",\n    {\"id\": " + std::to_string(601 + i) +
                    ", \"name\": \"Runner\", \"template\": \"templates/Runner\", \"parent\": 1}";
        return text + "\n  ]\n}\n";
    }

    // Levels reach these objects by instance and inner id, as in [500, 12]. Lane ends, player
    // finish and banner are placed for a sprint of 40, so a level with 30 is wrong until it is
    // laid out. The collider comes first, which puts the finish component at
    // /objects/0/components/1.
    static constexpr const char* TrackTemplate = R"({
  "objects": [
    {"id": 1, "name": "Finish", "parent": null, "components": [
      {"type": "BoxCollider", "IsTrigger": true},
      {"type": "FinishSprintViewComponent", "SprintDistance": 40, "MaxPlayerSpeedPerGrade": [9, 10, 11, 12, 13],
       "MinPlayerSpeedPerGrade": [2, 2, 3, 3, 4], "PedestalDistance": 5, "AfterPedestalRoad": 4,
       "SprintRoad": {"ref": 6}, "FinishRoad": {"ref": 7}, "FinishBanner": {"ref": 8}, "Pedestal": {"ref": 9},
       "PlayerStartPoint": {"ref": 4}, "PlayerFinishPoint": {"ref": 5},
       "PedestalPlaces": [{"ref": 21}, {"ref": 22}, {"ref": 23}], "PedestalTransform": {"ref": 9}}
    ]},
    {"id": 4, "name": "Start", "parent": 1, "transform": {"position": [-1, 0, 0]}, "components": []},
    {"id": 5, "name": "End", "parent": 1, "transform": {"position": [-1, 0, 40]}, "components": []},
    {"id": 6, "name": "SprintRoad", "parent": 1, "transform": {"position": [0.5, 0, 7], "rotation": [90, 0, 0], "scale": [2, 40, 1]}, "components": []},
    {"id": 7, "name": "FinishRoad", "parent": 1, "components": []},
    {"id": 8, "name": "Banner", "parent": 1, "transform": {"position": [0, 3, 39]}, "components": []},
    {"id": 9, "name": "Pedestal", "parent": 1, "components": []},
    {"id": 11, "name": "LaneStart", "parent": 1, "components": []},
    {"id": 12, "name": "LaneEndA", "parent": 1, "transform": {"position": [2, 0, 40]}, "components": []},
    {"id": 13, "name": "LaneEndB", "parent": 1, "transform": {"position": [4, 0, 40]}, "components": []},
    {"id": 14, "name": "LaneEndC", "parent": 1, "transform": {"position": [6, 0, 40]}, "components": []},
    {"id": 21, "name": "First", "parent": 9, "components": []},
    {"id": 22, "name": "Second", "parent": 9, "components": []},
    {"id": 23, "name": "Third", "parent": 9, "components": []}
  ]
})";
    // Looks 2, 3 and 4 belong to grades 0, 1 and 2. As written, the grade 0 look and the sticks
    // are active, so a runner of grade 1 needs both looks switched and the sticks turned off.
    static constexpr const char* RunnerTemplate = R"({
  "objects": [
    {"id": 1, "name": "Runner", "parent": null, "components": [
      {"type": "CompetitorViewComponent", "Grades": [{"ref": 2}, {"ref": 3}, {"ref": 4}], "Sticks": [{"ref": 5}], "GradeWithSticks": 2}
    ]},
    {"id": 2, "name": "Look0", "parent": 1, "components": []},
    {"id": 3, "name": "Look1", "parent": 1, "active": false, "components": []},
    {"id": 4, "name": "Look2", "parent": 1, "active": false, "components": []},
    {"id": 5, "name": "Sticks", "parent": 1, "components": []}
  ]
})";

    fs::path root;
};

// Lays out a level with three runners, reloads it to check positions, scales and runner overrides,
// then lays it out again to show that the result is stable.
TEST_F(LevelToolTest, LayoutPlacesTheTrackForTheSprintDistanceAndGivesEachCompetitorItsData) {
    Write("levels/L.json", Level(3));
    const std::string before = Read("levels/L.json");
    ASSERT_TRUE(Layout("levels/L.json").empty());
    const std::string after = Read("levels/L.json");

    std::vector<Problem> problems;
    auto level = LevelDocument::Load(Path("levels/L.json"), problems);
    ASSERT_TRUE(level && problems.empty());
    const int finish = level->IndexOfId(500);
    // An object inside an instance is addressed by the instance's index in the level, not its id
    // 500, together with the object's id in the template.
    auto pos = [&](int64_t id) { return level->LocalPosition({finish, id}); };
    auto scale = [&](int64_t id) { return level->LocalScale({finish, id}); };
    using V = std::array<double, 3>;
    // The level's SprintDistance (30) wins over the template's 40; other coordinates stay.
    EXPECT_EQ(scale(6), (V{2, 30, 1}));
    EXPECT_EQ(pos(6), (V{0.5, 0, -1}));
    EXPECT_EQ(scale(7), (V{1, 1, 10})); // 5 + 4 + 1
    EXPECT_EQ(pos(7), (V{0, 0, 34}));   // 30 + 10 / 2 - 1
    EXPECT_EQ(pos(5), (V{-1, 0, 30}));
    // The banner stays one unit before the finish line: 30 - 1 = 29, as 39 was for the template's
    // 40. Its height 3 is kept.
    EXPECT_EQ(pos(8), (V{0, 3, 29}));
    // The sprint distance 30 plus the template's PedestalDistance 5.
    EXPECT_EQ(pos(9), (V{0, 0, 35}));
    for (int64_t lane : {12, 13, 14}) EXPECT_EQ(pos(lane)[2], 30) << lane;

    // Competitor 1 (grade 1) shows only its grade's look; the sticks show for grade 2 alone.
    const Json& runner = level->Objects()[static_cast<size_t>(level->IndexOfId(602))];
    // Runner 602 is i = 1, so its lane end is 12 + 1 = 13 and its CompetitorGrade becomes
    // InitialGrade 1. CompetitorTimeToMaxSpeed is set neither in the level's data nor in the
    // runner template; the layout supplies the 5. The comparison covers the order of the overrides
    // as well.
    const Json expected = Json::parse(R"([{"target": 2, "active": false}, {"target": 3, "active": true},
        {"target": 4, "active": false}, {"target": 5, "active": false},
        {"component": "CompetitorViewComponent", "fields": {"InitialGrade": 1, "CompetitorTimeToMaxSpeed": 5,
         "StartPoint": {"ref": [500, 11]}, "FinishPoint": {"ref": [500, 13]}, "MaxSpeed": 8}}])");
    EXPECT_EQ(runner["overrides"], expected);
    // Override 3 is the one for the sticks, object 5. Runner 603 has grade 2, which equals
    // GradeWithSticks.
    EXPECT_EQ(level->Objects()[static_cast<size_t>(level->IndexOfId(603))]["overrides"][3]["active"], true);

    // Only the laid-out objects' lines changed; a second run changes nothing.
    std::istringstream a(before), b(after);
    std::vector<std::string> changed;
    // Both texts are read in step, line against line, so the count is meaningful only while the
    // layout neither adds nor removes lines.
    for (std::string x, y; std::getline(a, x) && std::getline(b, y);)
        if (x != y) changed.push_back(y.substr(0, 20));
    EXPECT_EQ(changed.size(), 4u) << "the finish and its three competitors";
    EXPECT_TRUE(Check("levels/L.json").empty());
    ASSERT_TRUE(Layout("levels/L.json").empty());
    EXPECT_EQ(Read("levels/L.json"), after);
}

// Each case breaks one thing and names the exact file, pointer and message expected for it.
TEST_F(LevelToolTest, TheCheckerNamesEachFinishFaultWithItsFileAndPointer) {
    // Index 2 is the finish instance in the text Level builds, and override 0 is its single
    // override.
    const std::string finishFields = "/objects/2/overrides/0/fields/";
    // The levels are not laid out, so their lane ends still lie at 40 against a distance of 30.
    // That is the fault of one case and an extra problem in others, which is why a case looks for
    // its own problem and does not count them.
    const struct {
        const char* Case;
        std::string Level;
        std::string File; // relative to the asset folder
        std::string Pointer;
        const char* What;
    } cases[] = {
        {"a podium place left empty", Level(1), "levels/L.json", finishFields + "CompetitorDatas",
         "a pedestal place would stay empty: expected at least 2 competitors, got 1"},
        {"no competitor",
         Level(
             2,
             R"({"MaxSpeed": 8, "StartPoint": {"ref": [500, 11]}, "FinishPoint": {"ref": [500, 12]}, "Competitor": null}, {"MaxSpeed": 8, "StartPoint": {"ref": [500, 11]}, "FinishPoint": {"ref": [500, 13]}, "Competitor": {"ref": 2}})"),
         "levels/L.json", finishFields + "CompetitorDatas/0/Competitor",
         "expected a reference to an object with a CompetitorViewComponent, got null"},
        {"a competitor that never finishes",
         Level(
             2,
             R"({"MaxSpeed": 0, "StartPoint": {"ref": [500, 11]}, "FinishPoint": {"ref": [500, 12]}, "Competitor": {"ref": 601, "component": "CompetitorViewComponent"}}, {"MaxSpeed": 3, "StartPoint": {"ref": [500, 11]}, "FinishPoint": {"ref": [500, 13]}, "Competitor": {"ref": 602, "component": "CompetitorViewComponent"}})"),
         "levels/L.json", finishFields + "CompetitorDatas/0/MaxSpeed",
         "expected a speed above 0 (the competitor would never finish), got 0"},
        {"a lane not laid out", Level(2), "levels/L.json", finishFields + "CompetitorDatas/0/FinishPoint",
         "expected the lane's end at local z SprintDistance 30, got 40 (run wh-level layout-sprint)"},
        {"a finish without a trigger",
         Level(2, "").replace(Level(2, "").find("templates/Track"), 15, "templates/Bare"), "levels/L.json",
         "/objects/2",
         "expected a trigger collider on the finish's object (nothing would start the finish walk)"},
        {"no finish",
         R"({"objects": [{"id": 1, "name": "L", "parent": null, "components": [{"type": "LevelTemplate", "LevelData": {"Finish": null}}]}]})",
         "levels/L.json", "/objects/0/components/0/LevelData/Finish",
         "expected a reference to the level's FinishSprintViewComponent, got null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Write("levels/L.json", c.Level);
        const std::vector<Problem> problems = Check("levels/L.json");
        bool found = false;
        for (const Problem& p : problems)
            found = found || (p.File == Path(c.File) && p.Pointer == c.Pointer && p.What == c.What);
        // The list of problems is built only when the expectation fails, to show what the checker
        // said instead.
        EXPECT_TRUE(found) << [&] {
            std::string all;
            for (const Problem& p : problems) all += p.Text() + "\n";
            return all;
        }();
    }
}

TEST_F(LevelToolTest, TheCheckerReadsTheTemplatesOwnValuesWhereTheLevelSetsNone) {
    // The template names only two pedestal places and a short speed table; the faults name its file.
    std::string track = TrackTemplate;
    // The 14 characters run from the comma before the third place to the closing bracket, so two
    // places remain in a valid list. The 19 characters below are the whole speed table.
    track.replace(track.find(R"(, {"ref": 23}])"), 14, "]");
    track.replace(track.find("[9, 10, 11, 12, 13]"), 19, "[9, 10]");
    Write("templates/Track.json", track);
    Write("levels/L.json", Level(3));
    // Laying out first removes the lane faults, so the two problems planted in the template are
    // the only ones left to count.
    ASSERT_TRUE(Layout("levels/L.json").empty());
    const std::vector<Problem> problems = Check("levels/L.json");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].File, Path("templates/Track.json"));
    EXPECT_EQ(problems[0].Pointer, "/objects/0/components/1/PedestalPlaces");
    EXPECT_EQ(problems[0].What, "expected 3 references to pedestal places, got 2 of 2");
    EXPECT_EQ(problems[1].Pointer, "/objects/0/components/1/MaxPlayerSpeedPerGrade");
    EXPECT_EQ(problems[1].What, "expected a speed for each wealth grade 0 to 4, got 2");
}

// Covers broken JSON, values of the wrong kind, an absent file and a level that cannot be
// rewritten.
TEST_F(LevelToolTest, BadFilesAreReportedAndNeverHalfWritten) {
    Write("levels/Broken.json", "{\"objects\": [");
    std::vector<Problem> problems = Check("levels/Broken.json");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Text(), Path("levels/Broken.json") + ": /: expected a JSON document");

    // Values of unexpected kinds are read as absent, never thrown on.
    Write("levels/Odd.json", R"({"objects": [{"id": "x", "components": "none"}, 7,
        {"id": 2, "components": [{"type": 5}, {"type": "LevelTemplate", "LevelData": [1]}]}]})");
    problems = Check("levels/Odd.json");
    ASSERT_EQ(problems.size(), 1u);
    // Pointers count raw list entries: the stray 7 is entry 1 and the component with a numeric
    // type is component 0. LevelData is a list here, so its Finish counts as absent.
    EXPECT_EQ(problems[0].Pointer, "/objects/2/components/1/LevelData/Finish");

    problems = Check("levels/Missing.json");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].What, "expected a readable level file");

    // A finish written over several lines cannot be rewritten in place: the file stays as it was.
    std::string level = Level(2);
    // The search text includes the position, because LevelData has the same parent and comes
    // earlier. The 12 characters replaced are the parent field with its comma, which splits the
    // finish's line in two while the JSON stays valid.
    level.replace(level.find(R"("parent": 1, "transform": {"position": [0, 0, 100]})"), 12,
                  "\"parent\":\n 1,");
    Write("levels/L.json", level);
    problems = Layout("levels/L.json");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].What, "expected object 500 on a line of its own, to rewrite it in place");
    // The runners stand on lines of their own and could be rewritten, yet they too must stay
    // unchanged when the finish cannot be.
    EXPECT_EQ(Read("levels/L.json"), level);
}

TEST(ShippedLevels, PassTheChecker) {
    for (const char* level : {"Level01", "Level02"}) {
        std::vector<Problem> problems;
        auto doc =
            LevelDocument::Load(std::string(WH_SOURCE_DIR) + "/assets/levels/" + level + ".json", problems);
        // The document is dereferenced next, so a failed load has to end the test here.
        ASSERT_TRUE(doc);
        CheckFinish(*doc, problems);
        for (const Problem& p : problems) ADD_FAILURE() << p.Text();
    }
}

} // namespace
} // namespace wh::tools
