#pragma once
// Level objects by type id: the ids with their editor names, the table of
// constructors that each layer fills by an explicit registration call (static
// libraries drop files that only register themselves), and the reader of one
// whole object (type id, then its record) with its writer.

#include <cstdint>
#include <initializer_list>
#include <new>

namespace QX20 {

class CGLevelObject;
class CGRecord;

// The type ids are file data. 35 builds nothing and has no name.
enum LevelObjectTypeId : int32_t {
    LOTID_LevelObject = 0,
    LOTID_Static = 1,
    LOTID_Anim = 2,
    LOTID_PS = 3,
    LOTID_Snd = 4,
    LOTID_Container = 5,
    LOTID_ActiveRect = 6,
    LOTID_TxtMsg = 7,
    LOTID_TextString = 8,
    LOTID_Game15 = 9,
    LOTID_Button = 10,
    LOTID_Catalog = 11,
    LOTID_GameTriplets = 12,
    LOTID_Number = 13,
    LOTID_Puzzle = 14,
    LOTID_Lever = 15,
    LOTID_SkipButton = 16,
    LOTID_GameClock = 17,
    LOTID_GameEight = 18,
    LOTID_LightsTrigger = 19,
    LOTID_GameSound = 20,
    LOTID_GameDice = 21,
    LOTID_GameMemorizer = 22,
    LOTID_GameSimilarity = 23,
    LOTID_GameSimple15 = 24,
    LOTID_GameRings = 25,
    LOTID_GameCleaning = 26,
    LOTID_GameGearWheel = 27,
    LOTID_GameSudoku4x4 = 28,
    LOTID_BalonMsg = 29,
    LOTID_FishLayer = 30,
    LOTID_Hint = 31,
    LOTID_Counter = 32,
    LOTID_LogicPuzzle = 33,
    LOTID_GamePipe = 34,
    LOTID_Replace = 36,
    LOTID_Path = 37,
    LOTID_EditString = 38,
    LOTID_AppearEffect = 39,
    LOTID_GameConstruct = 40,
    LOTID_GameLabyrinth = 41,
    LOTID_ActiveMesh = 42,
    LOTID_GamePipeExt = 43,
    LOTID_GameTripletsExt = 44,
    LOTID_GamePainting = 45,
    LOTID_GameDirectTriplets = 46,
    LOTID_GameScanner = 47,
    LOTID_GameRotateRect = 48,
    LOTID_GameSimpleRotateRect = 49,
    LOTID_SendMsgToBlackBar = 50,
    LOTID_SequenceTrigger = 51,
    LOTID_GameGraph = 52,
    LOTID_Effect = 53,
    LOTID_GameDependentRings = 54,
    LOTID_GameRotateRectExt = 55,
    LOTID_Video = 56,
    LOTID_GameMouseHole = 57,
    LOTID_SndPalette = 58,
    LOTID_FourNumbersPuzzle = 10000,
    LOTID_ChainReactionPuzzle = 10001,
    LOTID_GameNumberPipes = 10002,
    LOTID_GameRottaBalls = 10003,
    LOTID_XInvertPuzzle = 10004,
    LOTID_OrboxPuzzle = 10005,
    LOTID_ReleaseBrick = 10006,
    LOTID_GameRollingCubes = 10007,
    LOTID_SokobanPuzzle = 10008,
    LOTID_GameEulerGraph = 10009,
    LOTID_GameTripleRectRotate = 10010,
    LOTID_GameFillRect = 10011,
    LOTID_GamePour = 10012,
    LOTID_GameHanoiTower = 10013,
    LOTID_GameSudoku = 10014,
    LOTID_GameVectorCleaning = 10015,
    // Built by the vector-cleaning class, which reports (and is written as) 10015.
    LOTID_GameRays = 10016,
    LOTID_GameJpnMtrxBW = 10017,
    LOTID_GameMoveBlocks = 10018,
    LOTID_GameDigitalJump = 10019,
    LOTID_GameFlyFighters = 10020,
};

// A new object (count 1) of a class, or null.
using PFNCreateLevelObject = CGLevelObject* (*)();

// Sets the constructor of a named id (null removes it); false for an id
// without a name. Registering 10015 registers 10016 with it.
bool RegisterLevelObjectType(int32_t id, PFNCreateLevelObject create);
// Registers the base class under id 0.
void RegisterLevelObjectBase();

// One row of a folder's registration table: a type id and its constructor.
struct CGLevelObjectRow {
    int32_t nTypeID;
    PFNCreateLevelObject pfnCreate;
};
// The constructor a row names: a new object of the class (count 1), or null.
template <class T>
CGLevelObject* MakeLevelObject()
{
    return new (std::nothrow) T();
}
// Registers every row of a table.
void RegisterLevelObjectRows(std::initializer_list<CGLevelObjectRow> rows);

// A new object (count 1) of the id's class; null for an id without a
// registered constructor.
CGLevelObject* CreateLevelObject(int32_t id);
// The editor name of the id; null for 35 and ids outside the table.
const char16_t* GetLevelObjectTypeName(int32_t id);
// The int32 type id, then the object's record, read with the devices and the
// building of the record's context: the new object, or null with the record
// failed when the id builds nothing (the record is left unread), the record
// cannot be read (nothing leaked) or objects and frames nest deeper than
// their bound (logged).
CGLevelObject* ReadLevelObject(CGRecord& r);
// The object's type id, then its record; false when a field cannot be written.
bool WriteLevelObject(CGRecord& r, const CGLevelObject& object);

} // namespace QX20
