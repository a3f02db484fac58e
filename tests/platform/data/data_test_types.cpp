/*
 * Supplies the shared parts of the data tests: component and record types registered by name, a
 * journal of lifecycle steps, and a throwaway asset folder. RegisterTestTypes fills a
 * TypeRegistry, which then maps the JSON names in test files to the members given here. The
 * strings are the names that files must use, and they can differ from the C++ names, as FrameData
 * does with SpriteFrameData.
 */
#include "data_test_types.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

namespace hk::test {

// One journal serves the whole process, so a test that reads it must clear it first or it sees
// steps from earlier tests.
std::vector<std::string>& StepJournal() {
    static std::vector<std::string> journal;
    return journal;
}

void AnimData::ComputeId() {
    uint32_t h = 2166136261u;  // FNV-1a: any stable hash does for the test
    for (unsigned char c : _name) h = (h ^ c) * 16777619u;
    _id = static_cast<int>(h);
}

void Knight::OnCreate() {
    // Keeps what _model pointed to at this moment, so a test can tell whether fields were filled
    // in before this step or after it.
    _modelAtCreate = _model.get();
    StepJournal().push_back(gameObject().name() + ".create");
}

void Knight::OnStart() { StepJournal().push_back(gameObject().name() + ".start"); }

void Knight::OnDestroy() { StepJournal().push_back(gameObject().name() + ".destroy"); }

void Knight::RegisterType(TypeRegistry& r) {
    r.Component<Knight>("Knight")
        .Field("_maxHP", &Knight::_maxHP)
        .Field("_swordTorque", &Knight::_swordTorque)
        .Field("_flag", &Knight::_flag)
        .Field("_title", &Knight::_title)
        .Field("_aim", &Knight::_aim)
        .Field("_offset", &Knight::_offset)
        .Field("_tint", &Knight::_tint)
        .Field("_mode", &Knight::_mode)
        .Field("_stages", &Knight::_stages)
        .Field("_frames", &Knight::_frames)
        .Field("_single", &Knight::_single)
        .Field("_model", &Knight::_model)
        .Field("_buddy", &Knight::_buddy)
        .Field("_triggers", &Knight::_triggers)
        .Field("_prefab", &Knight::_prefab)
        .Field("_sprite", &Knight::_sprite)
        .Field("_anim", &Knight::_anim)
        .Field("_drops", &Knight::_drops);
}

void Captain::RegisterType(TypeRegistry& r) {
    // Base<Knight> is what makes Knight's fields loadable on a Captain; only _rank is added here.
    r.Component<Captain>("Captain").Base<Knight>().Field("_rank", &Captain::_rank);
}

void RegisterTestTypes(TypeRegistry& r) {
    r.Enum<Mode>("Mode").Value("Idle", Mode::Idle).Value("Attack", Mode::Attack).Value("SequenceOnce", Mode::SequenceOnce);
    r.Record<FrameData>("SpriteFrameData")
        .Field("_frameIndex", &FrameData::_frameIndex)
        .Field("_timeOverride", &FrameData::_timeOverride);
    r.Record<DropData>("DropTable.DropData").Field("_prefab", &DropData::_prefab).Field("_probability", &DropData::_probability);
    r.Record<AnimData>("SpriteAnimData")
        .Field("_name", &AnimData::_name)
        .Field("_timePerFrame", &AnimData::_timePerFrame)
        .Field("_frameData", &AnimData::_frameData)
        .Field("_frames", &AnimData::_frames)
        .Field("_exitData", &AnimData::_exitData)
        .AfterLoad(&AnimData::ComputeId);
    Knight::RegisterType(r);
    Captain::RegisterType(r);
}

AssetDir::AssetDir() {
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the counter keep folders apart between parallel runs and between objects
    // in one test. The assets folder sits one level down, so tests can put files just outside it
    // that are still removed with the rest.
    _root = std::filesystem::path(::testing::TempDir()) /
            ("hk_data_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
             (info ? std::string(info->name()) : std::string("x"))) / "assets";
    std::filesystem::remove_all(_root.parent_path());
    std::filesystem::create_directories(_root);
}

AssetDir::~AssetDir() {
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor ends the program.
    std::error_code ec;
    std::filesystem::remove_all(_root.parent_path(), ec);
}

void AssetDir::Write(const std::string& relative, const std::string& text) const {
    const auto file = _root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::filesystem::path FixtureRoot() { return HK_DATA_FIXTURES; }

}  // namespace hk::test
