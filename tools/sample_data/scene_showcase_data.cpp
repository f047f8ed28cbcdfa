// The scene showcase: statics over pictures written here, a container of two
// statics, an active rectangle and mesh, the flight, black-bar and hint
// templates, and a click rule that flies the apple into the inventory. It is
// loaded and saved once, so the shipped file is what a save gives.

#include <cstdint>
#include <vector>

#include "core/file.h"
#include "core/record.h"
#include "core/ref_counter.h"
#include "level/event.h"
#include "level/event_kinds.h"
#include "level/level.h"
#include "level/level_frame.h"
#include "level/level_object.h"
#include "level/logic_letter.h"
#include "level/logic_predicate.h"
#include "level/replace_events.h"
#include "objects/active_rect.h"
#include "objects/black_bar.h"
#include "objects/container.h"
#include "objects/hint_object.h"
#include "objects/scene_objects.h"
#include "objects/static_object.h"
#include "objects/sys_handler_object.h"
#include "platform/image_encode.h"
#include "render/exp_geometry.h"
#include "render/exp_geometry_r.h"
#include "render/exp_material.h"
#include "render/renderer.h"
#include "level_task.h"
#include "sample_data.h"
#include "square_picture.h"

namespace sampledata {

namespace {

using namespace QX20;

// Writes a square PNG of size by size pixels: a 4-pixel rim in the rim colour and the inner colour
// elsewhere. For size 64, rows and columns 0 to 3 and 60 to 63 are rim, which leaves a 56 by 56
// centre. Answers false if encoding, creating the file or writing its bytes fails.
bool WriteScenePicture(const char16_t* name, int size, uint32_t inner, uint32_t rim)
{
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // At a size of 8 or less every pixel meets this test, so the whole picture is rim.
            const bool edge = x < 4 || y < 4 || x >= size - 4 || y >= size - 4;
            px[static_cast<size_t>(y) * size + x] = edge ? rim : inner;
        }
    std::vector<uint8_t> bytes;
    CGFile file;
    return qxplat::EncodePng(px.data(), size, size, false, &bytes) && file.Create(name) &&
           file.WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A static level object drawn as a square picture of the given half size at the raw position. Its
// flags are replaced outright by visible and enabled, so callers that want other flags change them
// afterwards.
CRefPtr<CGStaticLevelObject> Static(CQXRenderer* holder, const char16_t* name, const char16_t* texture, float half,
                                    float x, float y, float z)
{
    auto s = CRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject);
    s->SetGeometry(DrawableSquarePicture(holder, name, half, texture).Get());
    s->SetRawPosition(x, y, z);
    s->m_nFlags = kFlagVisible | kFlagEnable;
    return s;
}

// Only adds the frame to a parent when one is given; the root and the templates frame are left
// free and handed to the level later.
CRefPtr<CGLevelFrame> Frame(CGLevelFrame* parent, const char16_t* name)
{
    auto frame = CRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
    frame->SetName(name);
    if (parent)
        parent->AddFrame(frame.Get());
    return frame;
}

// Returns a level with its logic initialised and the scene active, or null after releasing the
// level when the task cannot be added.
CGLevel* BuildSceneShowcase(CQXRenderer* holder)
{
    auto* level = new CGLevel();
    auto root = Frame(nullptr, u"Inventory");
    auto scene = Frame(root.Get(), u"Scene");
    auto templates = Frame(nullptr, u"Templates");

    // The apple's icon waits hidden in the inventory; as an inventory item it
    // is shown in the row where the flight lands.
    auto icon = Static(holder, u"apple_icon", u"showcase_apple.png", 24.0f, 960.0f, 700.0f, 0.0f);
    // Enabled but not visible: the icon stays hidden until the take_apple rule adds it to the
    // inventory.
    icon->m_nFlags = kFlagEnable;
    icon->m_nInventoryCategory = InvCat_InventoryItems;
    root->AddChild(icon.Get());

    scene->AddChild(Static(holder, u"backdrop", u"showcase_floor.png", 100.0f, 200.0f, 200.0f, 50.0f).Get());
    auto apple = Static(holder, u"apple", u"showcase_apple.png", 32.0f, 500.0f, 300.0f, 10.0f);
    // The click bits go into both the current and the available flags, so a click on the apple
    // reaches the rule below.
    apple->m_nFlags |= kFlagUILogicClick | kFlagClick;
    apple->m_nAvailableFlags |= kFlagUILogicClick | kFlagClick;
    scene->AddChild(apple.Get());

    auto pair = CRefPtr<CGContainerLevelObject>::Adopt(new CGContainerLevelObject);
    pair->SetName(u"pair");
    pair->SetPosition(700.0f, 200.0f, 0.0f);
    pair->AddChild(Static(holder, u"pair_left", u"showcase_leaf.png", 20.0f, -30.0f, 0.0f, 5.0f).Get());
    pair->AddChild(Static(holder, u"pair_right", u"showcase_leaf.png", 20.0f, 30.0f, 0.0f, 5.0f).Get());
    scene->AddChild(pair.Get());

    auto zone = CRefPtr<CGActiveRectLevelObject>::Adopt(new CGActiveRectLevelObject);
    zone->SetName(u"zone");
    zone->SetPosition(300.0f, 500.0f, 0.0f);
    scene->AddChild(zone.Get());
    auto shape = CRefPtr<CGActiveMeshLevelObject>::Adopt(new CGActiveMeshLevelObject);
    shape->SetName(u"shape");
    shape->SetPosition(600.0f, 500.0f, 0.0f);
    shape->SetGeometry(DrawableSquarePicture(holder, u"shape_mesh", 30.0f, u"showcase_leaf.png").Get());
    scene->AddChild(shape.Get());

    // The flight, black-bar and hint objects go to the templates frame, not the scene, and are
    // never placed themselves.
    auto flight = CRefPtr<CGReplaceLevelObject>::Adopt(new CGReplaceLevelObject);
    flight->SetName(u"replace_default");
    flight->m_fFlyingSpeed = 1200.0f;
    templates->AddChild(flight.Get());
    templates->AddChild(CRefPtr<CGSendMsgToBlackBarLevelObject>::Adopt(new CGSendMsgToBlackBarLevelObject).Get());
    auto hint = CRefPtr<CGHintLevelObject>::Adopt(new CGHintLevelObject);
    hint->SetName(u"hint_default");
    hint->AddChild(Static(holder, u"hint_ring", u"showcase_leaf.png", 16.0f, 0.0f, 0.0f, 0.0f).Get());
    templates->AddChild(hint.Get());

    // Clicking the apple flies it into the inventory.
    auto* rule = new CGLogicPredicate();
    rule->m_strPredicateName.Assign(u"take_apple");
    rule->AddLeft(SimpleLetter(u"apple"));
    auto take = CRefPtr<CGAddToInventoryEvent>::Adopt(new CGAddToInventoryEvent);
    take->m_strFlyLOID.Assign(u"apple");
    take->m_strNewLOID.Assign(u"apple_icon");
    rule->m_arrPredicateEvents.Add(take.Get());
    scene->AddPredicate(rule);

    // What each piece is, under it; the apple is the one to click.
    const struct {
        const char16_t* id;
        float x;
        float y;
        uint32_t argb;
    } captions[] = {{u"scene_cap_backdrop", 200, 310, kCaptionColor}, {u"scene_cap_apple", 500, 342, 0xFFFFE080u},
                    {u"scene_cap_pair", 700, 230, kCaptionColor},     {u"scene_cap_zone", 300, 540, kCaptionColor},
                    {u"scene_cap_shape", 600, 540, kCaptionColor}};
    // Each caption sits 10 units below its piece's lower edge. The apple at y 300 with half size
    // 32 ends at 332, so its caption goes at 342. The backdrop ends at 300, so its caption goes at
    // 310.
    for (const auto& c : captions)
        AddCaption(scene.Get(), c.id, c.x, c.y, c.argb);
    // The frames are held by local references, so returning here releases them along with the
    // level.
    if (!AddLevelTask(scene.Get(), u"showcase_scene", u"Click the red apple: it flies into the inventory",
                      u"Cliquez la pomme rouge : elle s'envole dans l'inventaire")) {
        level->Release();
        return nullptr;
    }

    // The root and templates frames are set before InitLogic, and the active frame is chosen only
    // once the logic exists.
    level->SetRootFrame(root.Get());
    level->SetTemplatesFrame(templates.Get());
    level->InitLogic();
    level->SetActiveFrame(scene.Get());
    return level;
}

// Writes the whole level through WriteLevelDataToFile into a newly created file of that name.
bool WriteSceneLevel(CGLevel* level, const char16_t* name)
{
    CGFile file;
    return file.Create(name) && WriteRecord(*level, file, &CGLevel::WriteLevelDataToFile);
}

} // namespace

bool WriteSceneShowcaseData()
{
    // Both registrations come first, before any level object is made or a level is read back.
    RegisterEventKinds();
    RegisterSceneObjects();
    if (!MakeFolder(u"Common\\data"))
        return false;
    // The apple, floor and leaf textures named by the objects above; the leaf is 32 pixels and the
    // others are 64.
    if (!WriteScenePicture(u"Common\\data\\showcase_apple.png", 64, 0xFFD02020u, 0xFF801010u) ||
        !WriteScenePicture(u"Common\\data\\showcase_floor.png", 64, 0xFF806040u, 0xFF403020u) ||
        !WriteScenePicture(u"Common\\data\\showcase_leaf.png", 32, 0xFF20C040u, 0xFF106020u))
        return false;
    // These keys are the caption ids used in BuildSceneShowcase; each language table gets the same
    // five.
    if (!AddToTable(u"English\\strings.loc", {{u"scene_cap_backdrop", u"A picture"},
                                               {u"scene_cap_apple", u"The apple: click it"},
                                               {u"scene_cap_pair", u"A container of two"},
                                               {u"scene_cap_zone", u"An active rectangle"},
                                               {u"scene_cap_shape", u"An active mesh"}}) ||
        !AddToTable(u"French\\strings.loc", {{u"scene_cap_backdrop", u"Une image"},
                                              {u"scene_cap_apple", u"La pomme : cliquez-la"},
                                              {u"scene_cap_pair", u"Un conteneur de deux"},
                                              {u"scene_cap_zone", u"Un rectangle actif"},
                                              {u"scene_cap_shape", u"Un maillage actif"}}))
        return false;
    constexpr const char16_t* kName = u"Common\\data\\showcase_scene.dat";
    // One renderer serves both the built level and the loaded one, and it is released only after
    // both levels are gone.
    auto* holder = new CQXRenderer();
    CGLevel* built = BuildSceneShowcase(holder);
    if (!built) {
        holder->Release();
        return false;
    }
    bool ok = WriteSceneLevel(built, kName);
    built->CleanUp(nullptr);
    built->Release();
    // The reload runs only after a good first write. The second write replaces the same file with
    // what the loaded level saves.
    if (ok) {
        CGLevel* loaded = CGLevel::CreateFromFile(kName, holder, nullptr, nullptr);
        ok = loaded != nullptr && WriteSceneLevel(loaded, kName);
        if (loaded) {
            loaded->CleanUp(nullptr);
            loaded->Release();
        }
    }
    holder->Release();
    return ok;
}

} // namespace sampledata
