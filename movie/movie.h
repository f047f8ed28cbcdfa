#pragma once
// A timeline movie: chunks played one after the other, an optional
// soundtrack through the whole movie, and the services the chunks' layers
// ask for (renderer, sound manager, fonts, localised strings). Callers load
// it with LoadMovieFile, start it with Play, call Update once per frame
// (0 = over) and DrawInRect once per drawn frame.

#include <cstdint>

#include "core/edit_params.h"
#include "core/math.h"
#include "core/string.h"
#include "core/typed_array.h"
#include "render/render_callback.h"

namespace QX20 {

class CGBassSound;
class CGFile;
class CGImgFontR;
class CGMovieChunk;
class CGRecord;
class CGSndManager;
class CGTextResources;
class CGUIManager3;
class CQXRenderer;
class CStrLocTable;

// Told the read fraction (0..1) and the user pointer; -1 aborts the load.
using MovieProgressFn = int32_t (*)(float fraction, void* user);

// Answers of CGMovie::Update.
enum EMovieStatus : int32_t {
    nMS_Over = 0,
    nMS_Running = 1,
    nMS_NoRenderer = 2,
    nMS_NotPlaying = 4,
};

class CGMovie : public CEditParams {
public:
    static constexpr int kClassID = 514;
    // Frames after a load, a chunk change or re-created resources that do not advance the timeline.
    static constexpr int32_t kSkipFrames = 2;

    CGMovie();
    ~CGMovie() override;
    CGMovie(const CGMovie&) = delete;
    CGMovie& operator=(const CGMovie&) = delete;

    int GetClassID() const override { return kClassID; }
    CEditParams* QueryInterface(int id) override;

    // Soundtrack stopped and dropped, chunks cleared and released, every
    // service released; the file name and the playing flag stay.
    virtual void Clear();
    // Editor sound flags to the sound manager's play flags.
    virtual uint32_t ConvertSndFlags(uint32_t flags) const;
    // Each releases what it held and keeps a reference to the given one.
    virtual CGTextResources* SetTextResources(CGTextResources* resources);
    virtual CGUIManager3* SetGUIManager(CGUIManager3* manager);
    virtual CQXRenderer* SetRenderer(CQXRenderer* renderer);
    virtual CGSndManager* SetSoundManager(CGSndManager* manager);
    // Each with a new reference, or null.
    virtual CGTextResources* GetTextResources() const;
    virtual CGUIManager3* GetGUIManager() const;
    virtual CQXRenderer* GetRenderer() const;
    virtual CGSndManager* GetSoundManager() const;
    virtual bool SkipForward();
    virtual bool SkipBack();
    // From the text resources when set, else the GUI manager; not counted for the caller.
    virtual CGImgFontR* GetFont(const char16_t* name) const;
    virtual bool LoadStringTable(const char16_t* name, int32_t mode);
    // The own table, else the text resources, else the GUI manager, else the id.
    virtual const char16_t* GetString(const char16_t* id) const;
    virtual void OnCreateResources(CQXRenderer* renderer, EDXResourceType kind);
    virtual void OnReleaseResources(CQXRenderer* renderer, EDXResourceType kind);
    // The movie record; false on a closed file.
    virtual bool Write(CGFile& file);
    virtual bool ReadForGUIManager(CGFile& file, CQXRenderer* renderer, CGSndManager* soundManager,
                                   CGUIManager3* manager, MovieProgressFn progress, void* user,
                                   const char16_t* stringTable);
    virtual bool ReadForTextResources(CGFile& file, CQXRenderer* renderer, CGSndManager* soundManager,
                                      CGTextResources* resources, MovieProgressFn progress, void* user,
                                      const char16_t* stringTable);
    // The authoring view: the layers without the camera, then the camera's outlines.
    virtual bool Draw(CQXRenderer* renderer);
    // The current chunk through its camera, stretched onto rect (virtual-screen units).
    virtual bool DrawInRect(CQXRenderer* renderer, const CGRect& rect);
    virtual int32_t Update(float dt);
    virtual void Play();
    virtual void Stop();
    virtual void Pause();
    virtual int32_t GoForward() { return NextChunk(); }
    virtual int32_t GoBack() { return PrevChunk(); }
    // 1 moved, 0 no next chunk, 2 no renderer.
    virtual int32_t NextChunk();
    // 1 moved, 3 at chunk 0, 2 no renderer or the selection failed.
    virtual int32_t PrevChunk();
    virtual bool PrepareChunk(int index);
    virtual bool SelectChunk(int index);
    virtual int32_t GetCurrentChunkIndex() const { return m_nCurrentChunk; }
    // Forwarded to every chunk.
    virtual void SetAlpha(float alpha);
    virtual void SetColor(uint32_t argb);

    // The one record routine: the movie record and its chunks. Reading
    // makes the soundtrack and reports progress through the context.
    bool Serialize(CGRecord& r);
    // After the services are set: the string table, the record, chunk 0 selected.
    bool ReadRecord(CGRecord& r, const char16_t* stringTable);

    void LoadSoundtrack();
    void PlaySoundtrack();
    void StopSoundtrack();

    int GetChunkCount() const { return static_cast<int>(m_arrChunks.GetCount()); }
    // Without a new reference.
    CGMovieChunk* PeekChunk(int i) const;
    // Keeps a reference and gives the chunk this movie.
    bool AddChunk(CGMovieChunk* chunk);
    CGBassSound* PeekSoundtrack() const { return m_pSoundtrack; }
    bool IsPlaying() const { return m_blPlaying; }
    bool IsFadeOutArmed() const { return m_blFadeOutArmed; }
    int32_t GetSkipCounter() const { return m_nSkipFrames; }
    CStrLocTable* PeekStringTable() const { return m_pStringTable; }

    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    uint32_t m_dwSndType = 2;

    QX_DECLARE_EDIT_PARAMS();

private:
    friend struct MovieParams;

    CGRefArray<CGMovieChunk> m_arrChunks{8};
    CStrLocTable* m_pStringTable = nullptr;  // counted
    CGTextResources* m_pTextResources = nullptr;  // counted
    CGUIManager3* m_pGUIManager = nullptr;      // counted
    CQXRenderer* m_pRenderer = nullptr;           // counted
    CGSndManager* m_pSoundManager = nullptr;      // counted
    CGBassSound* m_pSoundtrack = nullptr;         // counted
    bool m_blPlaying = false;
    bool m_blFadeOutArmed = true;
    int32_t m_nSkipFrames = 0;
    int32_t m_nCurrentChunk = -1;
};

// A movie file by a name from data (window files, the scenario): the name
// passes CheckDataFileName, then opens through the file layer or its
// extension's fallback (mov -> vs). One reference for the caller, or null.
CGMovie* LoadMovieFile(const char16_t* path, CQXRenderer* renderer, CGSndManager* soundManager,
                       CGUIManager3* manager, MovieProgressFn progress, void* user);

} // namespace QX20
