#pragma once
// One routine per class both reads and writes its record: the routine names
// each field once, in file order, and a CGRecord moves it in the direction it
// was made for. Version gates, presence words and nested lists stay ordinary
// code in that routine, so a reader and a writer cannot drift apart.
//
// Every field is one call on the stream, exactly as the hand-written readers
// and writers made it (scrambled files restart their key at every call). The
// first field that cannot be moved fails the record; the failure sticks, later
// fields are left alone, and a field that could not be read keeps its value.

#include <cstdint>
#include <type_traits>

#include "core/string.h"

namespace QX20 {

class CGFile;
class CGLevel;
class CGMemBuffer;
class CGSndManager;
class CQXRenderer;

// What a read or write hands to every record nested in it, however deep: the
// devices objects make their resources on, whether they make them while
// reading, the level being read and its progress report. Nothing is held.
struct CGRecordContext {
    CQXRenderer* pRenderer = nullptr;
    CGSndManager* pSoundManager = nullptr;
    // Objects with device resources create them as soon as they are read.
    bool blLoadNow = false;
    CGLevel* pLevel = nullptr;
    // Told the fraction done; answering -1 stops a read.
    int32_t (*pfnProgress)(float fraction, void* userData) = nullptr;
    void* pUserData = nullptr;
    // A writer's progress: steps done of the total it announced.
    int nTotalSteps = 0;
    int nSteps = 0;
};

// The record families that nest, each counted on its own: events and
// channels hold each other, frames hold frames and objects, effect
// containers hold effects, GUI containers hold controls, movie container
// layers hold layers.
enum class ERecordNesting { Events, Objects, Effects, Controls, MovieLayers };
inline constexpr int kRecordNestingFamilies = 5;

class CGRecord {
public:
    enum class Mode { Read, Write };

    CGRecord(CGFile& file, Mode mode, const CGRecordContext& context = {})
        : m_pFile(&file), m_eMode(mode), m_Context(context) {}
    CGRecord(CGMemBuffer& buffer, Mode mode, const CGRecordContext& context = {})
        : m_pBuffer(&buffer), m_eMode(mode), m_Context(context) {}
    CGRecord(const CGRecord&) = delete;
    CGRecord& operator=(const CGRecord&) = delete;

    bool IsReading() const { return m_eMode == Mode::Read; }
    bool IsWriting() const { return m_eMode == Mode::Write; }
    // True while every field so far was moved whole.
    bool Ok() const { return !m_blFailed; }
    bool Failed() const { return m_blFailed; }
    // Marks the record bad, for checks of the routine's own (a value out of
    // range, an unknown kind); answers false so it can end a routine.
    bool Fail() {
        m_blFailed = true;
        return false;
    }

    // Each answers Ok() after the field.
    bool Int32(int32_t& v);
    bool UInt32(uint32_t& v);
    bool Float(float& v);
    bool Bool8(bool& v);   // one byte 0 / 1
    bool Bool32(bool& v);  // int32 0 / 1
    // The string record: int32 count, then the UTF-16 units.
    bool String(CGString& s);
    // A block of plain values in one call.
    bool Bytes(void* data, uint32_t n);
    // A list count. Writing stores n; reading fails when count items of at
    // least minItemBytes each cannot fit in what is left (a negative count
    // reads as 0), so a caller may size its list from n before reading items.
    bool Count(int32_t& n, uint32_t minItemBytes);
    // The version word: writing stores current and sets v to it; reading takes
    // the stored word and fails it unless oldest <= v <= current.
    bool Version(int32_t& v, int32_t current, int32_t oldest = 1);

    // An enumeration or other int-sized value stored as int32.
    template <class E>
    bool Enum32(E& e) {
        static_assert(sizeof(E) == 4 && (std::is_enum_v<E> || std::is_integral_v<E>));
        int32_t v = static_cast<int32_t>(e);
        if (!Int32(v))
            return false;
        e = static_cast<E>(v);
        return true;
    }

    // Bytes left to read (0 when writing).
    int64_t BytesLeft() const;
    // How far a read has come through its stream, 0..1 (0 when writing).
    float ReadProgress() const;

    CGRecordContext& Context() { return m_Context; }
    const CGRecordContext& Context() const { return m_Context; }
    CQXRenderer* Renderer() const { return m_Context.pRenderer; }
    CGSndManager* SoundManager() const { return m_Context.pSoundManager; }
    bool LoadNow() const { return m_Context.blLoadNow; }

    // The levels of a family entered so far (see CGRecordDepth).
    int Depth(ERecordNesting family) const { return m_nDepth[static_cast<int>(family)]; }

private:
    bool Move(bool moved) {
        if (!moved)
            m_blFailed = true;
        return !m_blFailed;
    }

    friend class CGRecordDepth;

    CGFile* m_pFile = nullptr;
    CGMemBuffer* m_pBuffer = nullptr;
    Mode m_eMode;
    bool m_blFailed = false;
    CGRecordContext m_Context;
    int m_nDepth[kRecordNestingFamilies] = {};
};

// One level of a nesting family for the guard's life, so that a crafted file
// (or a cycle in memory) cannot exhaust the stack. Past the family's bound
// the guard fails the record: the refusal spoils the whole read or write, and
// only the first refusal of a record is logged, with the bound as the log
// line's %d and "read" or "write" as a %s after it.
class CGRecordDepth {
public:
    static constexpr int kMaxEvents = 32;   // events and channels together
    static constexpr int kMaxObjects = 64;  // frames and objects together
    static constexpr int kMaxEffects = 32;  // effect trees
    static constexpr int kMaxControls = 32; // GUI control trees of window files
    static constexpr int kMaxMovieLayers = 32;  // container layers of a movie chunk

    static int Bound(ERecordNesting family);

    CGRecordDepth(CGRecord& r, ERecordNesting family, const char16_t* refusalLog);
    ~CGRecordDepth() { --m_Record.m_nDepth[static_cast<int>(m_eFamily)]; }
    CGRecordDepth(const CGRecordDepth&) = delete;
    CGRecordDepth& operator=(const CGRecordDepth&) = delete;

    // This level lies beyond the bound; the record has failed.
    bool TooDeep() const { return m_blTooDeep; }

private:
    CGRecord& m_Record;
    ERecordNesting m_eFamily;
    bool m_blTooDeep = false;
};

// The two directions of one Serialize(CGRecord&) routine over a file or a
// buffer: true only when the routine answered true and every field moved.
// Writing calls the routine on the object itself; it only reads the fields.
template <class T, class Stream>
bool ReadRecord(T& object, Stream& stream)
{
    CGRecord record(stream, CGRecord::Mode::Read);
    return object.Serialize(record) && record.Ok();
}

template <class T, class Stream>
bool WriteRecord(const T& object, Stream& stream)
{
    CGRecord record(stream, CGRecord::Mode::Write);
    return const_cast<T&>(object).Serialize(record) && record.Ok();
}

// The same for a record of a class that is not its whole Serialize (a block
// that a class keeps beside its own record, such as its bindings).
template <class T, class Stream>
bool ReadRecord(T& object, Stream& stream, bool (T::*routine)(CGRecord&))
{
    CGRecord record(stream, CGRecord::Mode::Read);
    return (object.*routine)(record) && record.Ok();
}

template <class T, class Stream>
bool WriteRecord(const T& object, Stream& stream, bool (T::*routine)(CGRecord&))
{
    CGRecord record(stream, CGRecord::Mode::Write);
    return (const_cast<T&>(object).*routine)(record) && record.Ok();
}

// Runs routine, a callable taking the CGRecord&, over a stream in one
// direction: true only when it answered true and every field moved. What an
// entry point that reads or writes a whole stream does (a tool, a harness, a
// test); a nested record never makes a record of its own.
template <class Stream, class Routine>
bool RunRecord(Stream& stream, CGRecord::Mode mode, Routine routine)
{
    CGRecord record(stream, mode);
    return routine(record) && record.Ok();
}

// Reads a family's record as its int32 kind, then the record of the object
// that create makes for that kind (count 1), through its Serialize (a writer
// puts the kind first: the family's Serialize or its writer). Null, nothing
// leaked, when the kind cannot be read, when create makes nothing for it (the
// record is left as it is, for the caller to decide) and when the object's
// record cannot be read (the record then fails: records carry no length, so
// nothing after it could be found).
template <class T>
T* ReadKindAndRecord(CGRecord& r, T* (*create)(int kind))
{
    int32_t kind = 0;
    if (!r.IsReading() || !r.Int32(kind))
        return nullptr;
    T* object = create(kind);
    if (!object)
        return nullptr;
    if (!object->Serialize(r) || !r.Ok()) {
        object->Release();
        r.Fail();
        return nullptr;
    }
    return object;
}

// Opens a data file by name (or its extension's fallback) and runs read, a
// callable taking the CGRecord&, over it: true only when the file opened,
// read answered true and every field moved. Names read from data pass
// CheckDataFileName first; that is the caller's.
bool ReadRecordFileWith(const char16_t* name, const CGRecordContext& context, bool (*read)(CGRecord&, void*),
                        void* user);

template <class Read>
bool ReadRecordFile(const char16_t* name, const CGRecordContext& context, Read read)
{
    return ReadRecordFileWith(
        name, context, [](CGRecord& r, void* user) { return (*static_cast<Read*>(user))(r); }, &read);
}

} // namespace QX20
