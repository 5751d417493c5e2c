#pragma once
// What the separation, combination and repeater stages do with the listener messages the
// combinations and repeat plug-ins send them: the message numbers, the view id a message
// carries, and the three ways a stage passes a change on to its owner chain (or, without
// one, acts on itself alone).

#include <cstdint>
#include <functional>

class CPILayerFilter;

class StageMessages
{
public:
    // The separation item a dialog made current (the parameter is the item).
    static constexpr int32_t kCurrentItem = 16113;
    // Invalidate from a stage on: 16115 to 16119 and 16122.
    static constexpr int32_t kInvalidateFirst = 16115;
    static constexpr int32_t kInvalidateLast = 16119;
    static constexpr int32_t kInvalidateAlso = 16122;
    // Item messages of the combination stage (the parameter is an item or null).
    static constexpr int32_t kItemRemoved = 16116;
    static constexpr int32_t kItemAdded = 16117;
    static constexpr int32_t kItemChanged = 16120;
    static constexpr int32_t kItemChangedAlso = 16123;
    // Per-view display (the parameter points at the view id): 16125 to 16132.
    static constexpr int32_t kViewFirst = 16125;
    static constexpr int32_t kViewLast = 16132;
    static constexpr int32_t kLoadCurve = 16601;
    static constexpr int32_t kRepeatInfo = 17100;
    static constexpr int32_t kRepeatDisplay = 17101;

    // Message numbers that are one of kInvalidate...
    static bool IsInvalidation(int32_t message);
    // The view id in the first 32 bits of the parameter; false for a null parameter.
    static bool ViewIdOf(const void* parameter, int32_t* id);
    // Through the owner chain's SetStageViewActive (the view marked dirty here and in every
    // later stage where it is active), else the stage's own SetViewActive.
    static void SetViewActive(CPILayerFilter& stage, bool active, int32_t id);
    // Tells the owner chain that the stage's output changed everywhere: every later active
    // stage invalidates its views. Nothing without a chain.
    static void NotifyChanged(CPILayerFilter& stage);
    // Invalidates every view of the stage and of every later active stage of its chain;
    // without a chain, the stage's own views.
    static void InvalidateFrom(CPILayerFilter& stage);

    // The messages of the stages that render a coloration: 17116 hands the new coloration
    // to setColoration, which answers whether it changed; 17116 with a change, 17119, 17123,
    // 17318 and 17319 invalidate the stage's views and the views after it; 17320 (a byte
    // flag) switches an inactive stage on (invalidating) or an active one off (the views
    // after it invalid). False for any other message.
    static bool HearColorationMessage(CPILayerFilter& stage, int32_t message, void* parameter,
                                      const std::function<bool(void*)>& setColoration);
};
