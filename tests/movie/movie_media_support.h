#pragma once
// What the media layer and key controller tests share: a record written to
// bytes and read back from them, a chunk that clears itself, and a stamp
// counter for driving controllers by hand.

#include <gtest/gtest.h>

#include <string>

#include "core/mem_buffer.h"
#include "core/record.h"
#include "movie/movie_media_layers.h"
#include "movie/movie_spline_controllers.h"
#include "movie_fixture.h"

namespace movietest {

// The bytes an object's Serialize writes.
template <class T>
std::string RecordBytes(T& object)
{
    CGMemBuffer buf;
    buf.Reserve(64);  // a buffer grows only once it has a block
    CGRecord r(buf, CGRecord::Mode::Write);
    EXPECT_TRUE(object.Serialize(r) && r.Ok());
    return std::string(reinterpret_cast<const char*>(buf.GetData()), buf.GetSize());
}

// Reads bytes through a reader taking the record (a family reader or an
// object's Serialize); the bytes left over are reported.
template <class Read>
auto ReadBytes(const std::string& bytes, Read read, int64_t* left = nullptr, const CGRecordContext& context = {})
{
    CGMemBuffer buf;
    buf.Reserve(static_cast<uint32_t>(bytes.size()) + 1);
    if (!bytes.empty())
        buf.Append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    CGRecord r(buf, CGRecord::Mode::Read, context);
    auto result = read(r);
    if (left)
        *left = r.BytesLeft();
    return result;
}

// A chunk that clears itself (its layers link back to it).
struct OwnChunk {
    OwnChunk() : chunk(CRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk)) {}
    ~OwnChunk() { chunk->Clear(); }
    CGMovieChunk* operator->() const { return chunk.Get(); }
    CGMovieChunk* Get() const { return chunk.Get(); }
    CRefPtr<CGMovieChunk> chunk;
};

// Drives one controller by hand, a new stamp each step.
struct Steps {
    explicit Steps(CGControlable* c) : c(c) {}
    bool Step(float dt) { return c->UpdateControllers(++stamp, dt); }
    CGControlable* c;
    int32_t stamp = 100;
};

} // namespace movietest
