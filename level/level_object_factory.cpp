/*
 * Maps level-object type ids onto one table of editor names and constructors, and reads and writes
 * whole objects through it. The ids fall in two ranges, 0 to 58 and 10000 to 10020, and SlotOf
 * folds both into a single index. Each layer registers its constructors before any reading
 * happens. After that, CreateLevelObject builds by id, and ReadLevelObject pairs it with the
 * object's own Serialize to turn a record into a live object.
 */
#include "level/level_object_factory.h"

#include <new>

#include "core/record.h"
#include "level/level_object.h"

namespace QX20 {

namespace {

// The two ranges of ids, side by side in one table.
constexpr int32_t kLowIdCount = 59;       // 0 .. 58
// The high range starts right after the low one in the table. Id 10003, for example, lands in slot
// 59 + 3 = 62.
constexpr int32_t kHighIdFirst = 10000;   // 10000 .. 10020
constexpr int32_t kHighIdCount = 21;
constexpr int kSlotCount = kLowIdCount + kHighIdCount;

constexpr const char16_t* kTypeNames[kSlotCount] = {
    u"GLevelObject",
    u"Static",
    u"Animation",
    u"Particle System",
    u"Sound",
    u"Container",
    u"Active Rect",
    u"Text Message",
    u"Text String",
    u"Game 15",
    u"Button",
    u"Game Catalog",
    u"Game Triplets",
    u"Number",
    u"Game Puzzle",
    u"Lever",
    u"Skip Button",
    u"Game Clock",
    u"Game Eight",
    u"Game Lights Trigger",
    u"Game Sound",
    u"Game Dice",
    u"Game Memorizer",
    u"Game Similarity",
    u"Game Simple 15",
    u"Game Ring-puzzle",
    u"Game Cleaning",
    u"Game Gear Wheel",
    u"Game Sudoku 4x4",
    u"Balon Text Message",
    u"Fish Layer",
    u"Hint",
    u"Counter",
    u"Logic Puzzle",
    u"Game Pipe",
    nullptr,  // 35
    u"Replace",
    u"Path",
    u"Edit String",
    u"Appear Effect",
    u"Game Construct",
    u"Game Labyrinth",
    u"Active Mesh",
    u"Game Pipe Extended",
    u"Game Triplets Extended",
    u"Game Painting",
    u"Game DirectTriplets",
    u"Game Scanner",
    u"Game RotateRect",
    u"Game Simple RotateRect",
    u"Send Message to BlackBar",
    u"Sequence Trigger",
    u"Game Graph",
    u"Effect",
    u"Game Dependent Rings",
    u"Game RotateRectExt",
    u"Video LO",
    u"Game MouseHole",
    u"Snd Palette",
    // 10000 ..
    u"Game 4-Numbers",
    u"Game Chain Reaction",
    u"Game Number Pipes",
    u"Game RottaBalls",
    u"Game X Invert",
    u"Game Orbox",
    u"Game Release Brick",
    u"Game Rolling Cubes",
    u"Game Sokoban",
    u"Game Euler Graph",
    u"Game TripleRect Rotate",
    u"Game Fill Rect",
    u"Game Pour",
    u"Game Hanoi Tower",
    u"Game Sudoku",
    u"Game Vector Cleaning",
    u"Game Rays",
    u"Game Japan Matrix BW",
    u"Game Move Blocks",
    u"Game Digital Jump",
    u"Game Fly Fighters",
};

// Slots stay null until a registration call fills them, and a null slot builds nothing.
PFNCreateLevelObject g_arrConstructors[kSlotCount] = {};

// The table slot of an id; -1 for an id outside both ranges.
int SlotOf(int32_t id)
{
    if (id >= 0 && id < kLowIdCount)
        return id;
    if (id >= kHighIdFirst && id < kHighIdFirst + kHighIdCount)
        return kLowIdCount + (id - kHighIdFirst);
    return -1;
}

} // namespace

bool RegisterLevelObjectType(int32_t id, PFNCreateLevelObject create)
{
    const int slot = SlotOf(id);
    // The unnamed slot 35 is turned away here, so no constructor can ever be registered for it.
    if (slot < 0 || !kTypeNames[slot])
        return false;
    g_arrConstructors[slot] = create;
    // The vector-cleaning constructor also fills the 10016 slot, so ids 10015 and 10016 build the
    // same class.
    if (id == LOTID_GameVectorCleaning)
        g_arrConstructors[SlotOf(LOTID_GameRays)] = create;
    return true;
}

void RegisterLevelObjectRows(std::initializer_list<CGLevelObjectRow> rows)
{
    for (const CGLevelObjectRow& row : rows)
        RegisterLevelObjectType(row.nTypeID, row.pfnCreate);
}

void RegisterLevelObjectBase() { RegisterLevelObjectType(LOTID_LevelObject, &MakeLevelObject<CGLevelObject>); }

CGLevelObject* CreateLevelObject(int32_t id)
{
    const int slot = SlotOf(id);
    // Ids outside both ranges and named ids with no registered constructor both answer null,
    // without calling anything.
    return (slot >= 0 && g_arrConstructors[slot]) ? g_arrConstructors[slot]() : nullptr;
}

const char16_t* GetLevelObjectTypeName(int32_t id)
{
    const int slot = SlotOf(id);
    return slot >= 0 ? kTypeNames[slot] : nullptr;
}

CGLevelObject* ReadLevelObject(CGRecord& r)
{
    // Object records nest (containers hold whole object records) and frames
    // hold objects: a crafted file must not exhaust the stack.
    CGRecordDepth level(r, ERecordNesting::Objects, u"ReadLevelObject() objects nested deeper than %d levels");
    int32_t id = 0;
    // The depth bound is checked before anything is read, and the id is only read when the record
    // is in reading mode.
    if (level.TooDeep() || !r.IsReading() || !r.Int32(id))
        return nullptr;
    CGLevelObject* object = CreateLevelObject(id);
    if (!object) {
        // An unknown id leaves the object's fields unread in the stream, so the record is marked
        // failed and the rest of the read stops.
        r.Fail();
        return nullptr;
    }
    // A half-read object would carry the rest of the stream as its fields.
    if (!object->Serialize(r) || !r.Ok()) {
        // Clearing breaks the links a half-read container made with its children.
        object->Clear();
        // This drops the single reference the constructor gave the new object.
        object->Release();
        r.Fail();
        return nullptr;
    }
    return object;
}

bool WriteLevelObject(CGRecord& r, const CGLevelObject& object)
{
    // The id written is whatever the object reports, so an object built for 10016 is written as
    // 10015.
    int32_t id = object.m_nCLSID;
    if (!r.IsWriting() || !r.Int32(id))
        return r.Fail();
    // Serialize is one non-const method for both directions, so the object is cast. The writing
    // mode was checked above.
    return const_cast<CGLevelObject&>(object).Serialize(r) && r.Ok();
}

} // namespace QX20
