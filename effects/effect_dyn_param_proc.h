#pragma once
// Parameter procs: each drives one transform parameter of an effect from its
// own running time, value = A + B x f(C x t + D), with f one of five fixed
// functions. The effect gives them its eight parameter floats on every
// parameter update and takes the block back.

#include <cstdint>

#include "core/edit_params.h"
#include "core/record.h"
#include "core/string.h"

namespace QX20 {


// The part of an effect's state a proc may write, in this order.
enum EEffectParamSlot : int {
    nEPS_PosX = 0,
    nEPS_PosY,
    nEPS_PosZ,
    nEPS_ScaleX,
    nEPS_ScaleY,
    nEPS_ScaleZ,
    nEPS_AngleZ,
    nEPS_ForcedAlpha,
    nEPS_Count
};

class CGEffectDynParamProc : public CEditParams {
public:
    static constexpr int32_t kKindBase = -1;
    static constexpr int32_t kKindTimeFunc = 0;

    // m_nResultFieldID: 2..4 position, 6..8 scale, 9 angle, 10 forced alpha; others write nothing.
    static constexpr int32_t kFieldAll = 0;
    static constexpr int32_t kFieldPos = 1;
    static constexpr int32_t kFieldPosX = 2;
    static constexpr int32_t kFieldScale = 5;
    static constexpr int32_t kFieldAngleZ = 9;
    static constexpr int32_t kFieldForcedAlpha = 10;

    int32_t GetKind() const { return m_nClassID; }
    int32_t GetResultFieldID() const { return m_nResultFieldID; }
    void SetResultFieldID(int32_t id) { m_nResultFieldID = id; }
    float GetTime() const { return m_fTime; }

    virtual void Clear();
    CGEffectDynParamProc* Clone() const override = 0;
    virtual const char16_t* GetID() const { return m_strID.GetBuffer(); }
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual void Reset() { m_fTime = 0.0f; }
    // Advances the time; a kind then writes its value into the block.
    virtual void Update(float dt, float* block);
    // The result field and the kind's fields; the ID gets "_clone"; the time is not copied.
    virtual void CopyFrom(const CGEffectDynParamProc* other);

    // Both directions of the record, class id included when writing (the
    // family's reader takes it before the record).
    virtual bool Serialize(CGRecord& r);

    const char16_t* GetParamCaption(const char16_t* name) const override;
    QX_DECLARE_EDIT_PARAMS();

protected:
    explicit CGEffectDynParamProc(int32_t kind) : m_nClassID(kind) {}
    // The block slot of a result field; -1 for a field that writes nothing.
    static int SlotOf(int32_t field);

    const int32_t m_nClassID;
    CGString m_strID;
    float m_fTime = 0.0f;
    int32_t m_nResultFieldID = kFieldAngleZ;

private:
    struct Access;
};

class CGEffectDynParamProcTimeFunc : public CGEffectDynParamProc {
public:
    // m_nFuncID; any other value gives f = 1.
    static constexpr int32_t kFuncSin = 0;
    static constexpr int32_t kFuncCos = 1;
    static constexpr int32_t kFuncTan = 2;
    static constexpr int32_t kFuncSqrt = 3;
    static constexpr int32_t kFuncSquare = 4;

    CGEffectDynParamProcTimeFunc() : CGEffectDynParamProc(kKindTimeFunc) {}

    // Procs have no editor class number of their own.
    int GetClassID() const override { return 0; }
    void Clear() override;
    CGEffectDynParamProcTimeFunc* Clone() const override;
    void Update(float dt, float* block) override;
    void CopyFrom(const CGEffectDynParamProc* other) override;
    bool Serialize(CGRecord& r) override;

    // The value for argument u (after the optional conversion) of the current function.
    float Evaluate(float u) const;

    bool m_blConvertArgToRradians = false;
    bool m_blConvertResultToRradians = false;
    int32_t m_nFuncID = kFuncSin;
    float m_fA = 0.0f;
    float m_fB = 1.0f;
    float m_fC = 1.0f;
    float m_fD = 0.0f;

    QX_DECLARE_EDIT_PARAMS();
};

// "Basic class" (-1), "Time Function" (0); null otherwise.
const char16_t* GetDynParamProcKindName(int kind);
// A time function for 0; null for every other value.
CGEffectDynParamProc* CreateDynParamProc(int kind);
// The class id offered at a position of an effect's proc-kind list: the index below 1, else 2.
int GetDynParamProcKindID(int index);
// A class id and its record; null (nothing leaked) for an unknown class id or a damaged record.
CGEffectDynParamProc* ReadDynParamProc(CGRecord& r);

} // namespace QX20
