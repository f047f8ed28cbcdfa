#pragma once
// The movie control: a timeline movie shown in a rectangle of a window,
// repeated when asked to, telling its window when the movie has run out
// (c_nGUIMsg3_MovieCtrlPlayEnd, on that update and every later one while it
// stays on its last chunk; once a pass with "Loop", which starts it over).

#include <cstdint>

#include "core/math.h"
#include "core/string.h"
#include "gui/gui_control.h"
#include "movie/movie.h"

namespace QX20 {

// m_dwMovieFlags
inline constexpr uint32_t kGUIMovie_Loop = 0x1;

class CGUIMovie3 : public CGUIControlClone<CGUIMovie3, CGUIControl3> {
public:
    static constexpr int32_t kRecordVersion = 1;

    CGUIMovie3();
    ~CGUIMovie3() override;

    // The type code of the level, movie and rectangle controls.
    int GetClassID() const override { return 0x705; }
    // The movie cleared and let go, then the control's own Clear.
    void Clear() override;
    // The common record, then int32 version 1, the file name, the area (left,
    // top, right, bottom, z) and the flags; reading loads the movie.
    bool Serialize(CGRecord& r) override;
    bool CopyFrom(const CGUIControl3* other) override;
    void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind) override;
    void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind) override;
    bool Draw(CQXRenderer* renderer) override;
    void Update(float dt) override;
    // The area's bounding box under the local transform, edges included; the control's z.
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;
    bool GetRect(CGRect& out) const override;

    // Loads the movie through the manager's renderer and sound manager and
    // starts it. False, the old movie kept, without a name, a manager or a
    // renderer; false, the old movie gone, when the file does not load.
    bool LoadMovie(const char16_t* fileName, MovieProgressFn progress, void* user);
    // The next chunk; on the last one, the end as at the natural end. False only without a movie.
    bool NextChunk();
    // The current chunk's next time marker, else the next chunk; false without a movie.
    bool Skip();

    // Without a new reference.
    CGMovie* PeekMovie() const { return m_pMovie; }

    CGString m_strFilename;
    uint32_t m_dwMovieFlags = 0;
    CGRect m_rcArea;

    QX_DECLARE_EDIT_PARAMS();

private:
    // The movie control's part of the record, which a copy takes whole.
    bool SerializeOwn(CGRecord& r);
    // The end message, then the start over when looping.
    void OnMovieEnd();

    CGMovie* m_pMovie = nullptr;  // counted
};

} // namespace QX20
