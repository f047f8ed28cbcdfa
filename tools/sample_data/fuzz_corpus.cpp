// qx-sample-data --corpus DIR: seeds for the fuzz harnesses. The sample data
// is written into DIR/sample, then each harness gets, in DIR/<harness>, the
// sample files it reads (behind the selector bytes the harness takes first)
// and single records made with the engine's writers: every level-object type,
// event kind, variable kind and letter kind.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/event_base.h"
#include "core/file.h"
#include "core/record.h"
#include "core/scramble.h"
#include "game/user_profile.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/level_object.h"
#include "level/level_object_factory.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/logic_variable.h"
#include "level/sys_command.h"
#include "level/target_string.h"
#include "level/txt_help_array.h"
#include "objects/scene_objects.h"
#include "platform/text_convert.h"
#include "render/sound/sound_palette.h"
#include "sample_data.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Reads the whole file as raw bytes. If the file cannot be opened, the stream yields nothing and
// the result is empty, which callers then treat as a failed write.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the folder first and ignores any error from that. A folder that could not be made shows
// up as the stream failing, so the result is false. The selector prefix is written before the
// payload, and the result is true only if the open and both writes succeeded.
bool SaveCorpus(const fs::path& folder, const std::string& name, const Bytes& prefix, const Bytes& bytes)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Lowercases ASCII letters only; other bytes, such as UTF-8 sequences, pass unchanged. This makes
// extension and name matching ignore case, so ".GEF" and ".gef" pick the same route.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The harness a sample file feeds and the selector bytes before it.
struct Route {
    const char* extension;
    const char* harness;
    Bytes prefix;
};

// Built once, on the first call. The extensions are distinct, so a sample file matches at most one
// entry here. An empty prefix means that harness reads the file from its first byte.
const std::vector<Route>& Routes()
{
    static const std::vector<Route> routes = {
        {".dat", "level_file", {}},    {".glv2", "level_file", {}},   {".psf2", "effect_files", {0}},
        {".sat", "effect_files", {1}}, {".gef", "effect_files", {2}}, {".tf3", "font", {}},
        {".loc", "string_table", {0}}, {".cfg", "string_table", {0}}, {".wav", "audio", {0}},
        {".ogg", "audio", {1}},        {".mp3", "audio", {2}},        {".ogv", "video", {0}},
        {".cur", "cursor", {}},        {".ani", "cursor", {}},        {".fxo", "core_record", {8}},
        {".fx", "core_record", {8}},   {".wnd", "window_file", {0}},
        {".vs", "movie_file", {}},
    };
    return routes;
}

// Documents share their extension: the game-files harness takes each by its name.
struct NamedRoute {
    const char* leaf;
    uint8_t pick;
};
// Each pick becomes the first selector byte, followed by 0x21 (see the loop below). Both story
// files share pick 2. A name matches at any folder depth, because only the leaf is compared.
constexpr NamedRoute kDocumentRoutes[] = {
    {"languages.xml", 0}, {"guide.xml", 1}, {"story.xml", 2}, {"story.ctf", 2}};

// A record is never empty: an empty one is a failed write.
bool SaveRecord(const fs::path& folder, const std::string& name, const Bytes& prefix, const Bytes& bytes)
{
    // Empty bytes are dropped here and return false. Through the `ok &=` chains, that marks the
    // whole corpus run as failed without stopping it.
    return !bytes.empty() && SaveCorpus(folder, name, prefix, bytes);
}

// A record written by the engine's writer into a scratch file, as bytes;
// empty when the write failed.
template <class Write>
Bytes Written(const fs::path& scratch, Write&& write)
{
    {
        // The file object lives only in this block, so it is gone before the scratch file is read
        // back. On a failed Create or write, the scratch is never read, and stale bytes from an
        // earlier record cannot leak into this one.
        QX20::CGFile file;
        const std::u16string name = qxplat::Utf8ToUtf16(scratch.string());
        if (!file.Create(name.c_str()) || !write(&file))
            return {};
    }
    return ReadAll(scratch);
}

bool WriteRecords(const fs::path& dir)
{
    using namespace QX20;
    // Both registrations run before any of the factory calls below.
    RegisterEventKinds();
    RegisterSceneObjects();
    // One scratch file is reused for every record and removed at the end. It sits under sample/,
    // so the recursive walk in WriteFuzzCorpus has already finished before it appears.
    const fs::path scratch = dir / "sample" / "record.bin";
    std::error_code ec;
    bool ok = true;
    // Every id from 0 to 19999 is tried; ids the factory returns null for are skipped. Each object
    // gives two seeds with the same bytes, one behind selector 0 and one behind selector 1.
    for (int32_t id = 0; id < 20000; ++id) {
        auto object = CRefPtr<CGLevelObject>::Adopt(CreateLevelObject(id));
        if (!object)
            continue;
        const Bytes bytes = Written(scratch, [&](CGFile* f) {
            CGRecord r(*f, CGRecord::Mode::Write);
            return WriteLevelObject(r, *object);
        });
        ok &= SaveRecord(dir / "level_object", "type_" + std::to_string(id), {0}, bytes);
        ok &= SaveRecord(dir / "level_object", "type_" + std::to_string(id) + "_now", {1}, bytes);
    }
    // The same pattern as above for events: one seed per kind that creates, behind selector 0.
    for (int kind = 0; kind < GetEventKindCount(); ++kind) {
        auto event = CRefPtr<CGEvent>::Adopt(CreateEvent(kind));
        if (!event)
            continue;
        const Bytes bytes = Written(scratch, [&](CGFile* f) {
            return RunRecord(*f, CGRecord::Mode::Write, [&](CGRecord& r) { return WriteEvent(r, event.Get()); });
        });
        ok &= SaveRecord(dir / "event", "kind_" + std::to_string(kind), {0}, bytes);
    }
    // Variable kinds 0 to 2 use selector 1, and letter kinds 1 to 3 use selector 3. All of them
    // share the level_record harness with the records below, which use selectors 0, 2, 4, 5 and 6.
    for (int kind = 0; kind < 3; ++kind) {
        auto variable = CRefPtr<CGBasicLogicVariable>::Adopt(CreateLogicVariable(kind));
        if (!variable)
            continue;
        const Bytes bytes = Written(scratch, [&](CGFile* f) { return WriteRecord(*variable, *f); });
        ok &= SaveRecord(dir / "level_record", "variable_" + std::to_string(kind), {1}, bytes);
    }
    for (int kind = 1; kind <= 3; ++kind) {
        std::unique_ptr<CGLetter> letter(CreateLetter(kind));
        if (!letter)
            continue;
        const Bytes bytes = Written(scratch, [&](CGFile* f) { return WriteRecord(*letter, *f); });
        ok &= SaveRecord(dir / "level_record", "letter_" + std::to_string(kind), {3}, bytes);
    }
    {
        // The level is made and cleaned up alongside the frame, but only the frame is written.
        auto level = CRefPtr<CGLevel>::Adopt(new CGLevel);
        auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame);
        ok &= SaveRecord(dir / "level_record", "frame", {0},
                   Written(scratch, [&](CGFile* f) { return WriteRecord(*frame, *f); }));
        frame->CleanUp(nullptr);
        level->CleanUp(nullptr);
    }
    {
        // Held on the stack rather than through CRefPtr, unlike the other records here.
        CGLogicPredicate rule;
        ok &= SaveRecord(dir / "level_record", "rule", {2},
                         Written(scratch, [&](CGFile* f) { return WriteRecord(rule, *f); }));
    }
    {
        auto command = CRefPtr<CGSysCommand>::Adopt(new CGSysCommand);
        ok &= SaveRecord(dir / "level_record", "sys_command", {4},
                   Written(scratch, [&](CGFile* f) { return WriteRecord(*command, *f); }));
        auto target = CRefPtr<CGTargetString>::Adopt(new CGTargetString);
        ok &= SaveRecord(dir / "level_record", "target", {5},
                         Written(scratch, [&](CGFile* f) { return WriteRecord(*target, *f); }));
        auto hints = CRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray);
        // One entry is added, so the written array is not empty.
        hints->Add(1, u"hint_id", u"hint text");
        ok &= SaveRecord(dir / "level_record", "text_hints", {6},
                         Written(scratch, [&](CGFile* f) { return WriteRecord(*hints, *f); }));
    }
    {
        auto palette = CRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
        palette->AddDefaultItem();
        ok &= SaveRecord(dir / "sound_palette", "palette", {0},
                         Written(scratch, [&](CGFile* f) { return palette->Write(*f); }));
        palette->Clear();
        auto commands = CRefPtr<CGSndCmdArray>::Adopt(new CGSndCmdArray);
        ok &= SaveRecord(dir / "sound_palette", "commands", {1},
                   Written(scratch, [&](CGFile* f) { return commands->Write(*f); }));
    }
    {
        // A profile with something in every list, saved as the game saves it
        // (scrambled, which nothing else here writes).
        InitScrambleVersion();
        // Both the key and the marker must load. If either fails, the profile seed is skipped and
        // ok becomes false, yet FreeScrambleState still runs.
        const bool scrambling = LoadScrambleKey() && LoadScrambleMarker();
        CUserProfile profile;
        profile.m_strPlayerName.Assign(u"Seed");
        profile.AddPending(1 << 3, 2.0f);
        profile.GetSaveSlot(u"Level0_Prague.dat")->m_strSaveFile.Assign(u"profile_game_1_Level0_Prague.dat");
        profile.m_blBonusCampaign = true;
        profile.GetSaveSlot(u"Level1_QZ.dat")->m_strIndexFile.Assign(u"profile_game_index_2_Level1_QZ.dat.gid");
        profile.m_book.AddChapter(2);
        const std::u16string name = qxplat::Utf8ToUtf16((dir / "sample" / "seed.udt").string());
        // The profile goes into the game_files harness behind selector bytes 3 and 0x0F. It is
        // read back from the file the profile itself saved.
        if (scrambling && profile.Save(name.c_str()))
            ok &= SaveRecord(dir / "game_files", "profile", {3, 0x0F}, ReadAll(dir / "sample" / "seed.udt"));
        else
            ok = false;
        // The corpus holds its own copy by now, so the temporary profile can be removed.
        fs::remove(dir / "sample" / "seed.udt", ec);
        FreeScrambleState();
    }
    fs::remove(scratch, ec);
    return ok;
}

} // namespace

// writeSample gets the absolute sample root as UTF-16. If it fails, nothing else is written and
// the result is false.
bool WriteFuzzCorpus(const char* folder, bool (*writeSample)(const char16_t* root))
{
    // Absolute: the records' scratch file is made after the current folder
    // moves to the sample root.
    std::error_code ec;
    // Path errors are ignored; a failure leaves dir empty and the later writes fail instead.
    const fs::path dir = fs::absolute(fs::path(folder), ec);
    const fs::path sample = dir / "sample";
    fs::create_directories(sample, ec);
    const std::u16string root = qxplat::Utf8ToUtf16(fs::absolute(sample, ec).string());
    if (!writeSample(root.c_str()))
        return false;
    bool ok = true;
    for (const auto& entry : fs::recursive_directory_iterator(sample, ec)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = Lower(entry.path().extension().string());
        const Bytes bytes = ReadAll(entry.path());
        // The name is relative to sample/ and lowercased, with '/' turned into '_'. For example,
        // "Common/data/demo.gef" becomes "common_data_demo.gef", which keeps the seed names within
        // each harness folder distinct.
        const std::string name = Lower(fs::relative(entry.path(), sample, ec).string());
        std::string flat;
        for (char c : name)
            flat += (c == '/' ? '_' : c);
        // Every file, scrambled or not, seeds the file layer's own harness.
        ok &= SaveCorpus(dir / "scramble", flat, {0}, bytes);
        for (const Route& r : Routes())
            if (ext == r.extension)
                ok &= SaveCorpus(dir / r.harness, flat, r.prefix, bytes);
        for (const NamedRoute& r : kDocumentRoutes)
            if (Lower(entry.path().filename().string()) == r.leaf)
                ok &= SaveCorpus(dir / "game_files", flat, {r.pick, 0x21}, bytes);
        // Only pictures under 0x8000 bytes are used, so the size fits in the two bytes stored
        // after selector 0, low byte first. For example, a 1000-byte (0x03E8) picture gives the
        // prefix 0, 0xE8, 0x03. The picture follows that, and then the picture again as the
        // payload, for 2003 bytes in all.
        if ((ext == ".png" || ext == ".jpg" || ext == ".bmp" || ext == ".tga") && bytes.size() < 0x8000) {
            // The picture as its own alpha file too.
            Bytes prefix = {0, static_cast<uint8_t>(bytes.size() & 0xFF), static_cast<uint8_t>(bytes.size() >> 8)};
            prefix.insert(prefix.end(), bytes.begin(), bytes.end());
            ok &= SaveCorpus(dir / "texture", flat, prefix, bytes);
        }
    }
    // Records are written after the walk, so none of their scratch files end up among the sample
    // seeds.
    QX20::SetCurrentFolder(root.c_str(), true);
    // WriteRecords runs even when a sample copy has already failed; the result is false if either
    // part failed.
    return WriteRecords(dir) && ok;
}

} // namespace sampledata
