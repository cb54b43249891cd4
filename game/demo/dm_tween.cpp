/*
 * Packs modifiers of different sizes back to back in a controller's buffer and walks them by their
 * word counts. Adding clones one at the end, evaluating passes a single state through them so that
 * each sees the previous one's result, and clearing, which the destructor also does, destroys them
 * in place. The walk relies on Size() covering exactly what CloneInto wrote.
 */
#include "game/demo/dm_tween.h"

#include <new>

namespace {

uint32_t wordsOf(size_t bytes) {
    return static_cast<uint32_t>((bytes + DM_TWEEN_WORD - 1) / DM_TWEEN_WORD);
}

// Calls f on each modifier in buffer order.
template <class F>
void forEachModifier(dmTween* tween, F f) {
    uint32_t at = 0;
    while (at < tween->used) {
        auto* modifier = std::launder(
            reinterpret_cast<dmTweenModifier*>(tween->buffer + size_t{at} * DM_TWEEN_WORD));
        // Read before f runs, since dmTweenClear's f destroys the modifier.
        const uint32_t words = wordsOf(modifier->Size());
        f(modifier);
        at += words;
    }
}

}  // namespace

void dmTweenPower::Apply(dmTweenState* state) const {
    const float p = power;
    if (p == 0.0f)
        return;
    // Power 2 at t 0.5: u is 0.5, hi goes from 0.25 to 0.0625, a ends at 1, so t becomes 0.9375.
    // Up to power 1, lo is the progress as given.
    float u, u0, a;
    if (p > 0.0f) {
        u = 1.0f - state->t;
        u0 = 1.0f - state->t0;
        a = p;
    } else {
        u = state->t;
        u0 = state->t0;
        a = -p;
    }
    float lo = u0;
    float hi = u * u;
    while (a > 1.0f) {
        lo = hi;
        hi = hi * hi;
        a = a - 1.0f;
    }
    const float g = lo + a * (hi - lo);
    state->t = p > 0.0f ? 1.0f - g : g;
}

void dmTweenPower::CloneInto(void* place) const {
    if (place != nullptr)
        new (place) dmTweenPower(*this);
}

void dmTweenClamp::Apply(dmTweenState* state) const {
    if (state->t > 1.0f)
        state->t = 1.0f;
    if (state->t < 0.0f)
        state->t = 0.0f;
}

void dmTweenClamp::CloneInto(void* place) const {
    if (place != nullptr)
        new (place) dmTweenClamp(*this);
}

dmTween::~dmTween() { dmTweenClear(this); }

void dmTween::Add(const dmTweenModifier& modifier) {
    const uint32_t words = wordsOf(modifier.Size());
    if (used + words >= DM_TWEEN_WORDS + 1)
        return;
    modifier.CloneInto(buffer + size_t{used} * DM_TWEEN_WORD);
    used += words;
}

float dmTweenEvaluate(dmTween* tween, float from, float to, float t) {
    dmTweenState state{from, to, t, t};
    forEachModifier(tween, [&](dmTweenModifier* m) { m->Apply(&state); });
    return from + (to - from) * state.t;
}

void dmTweenClear(dmTween* tween) {
    forEachModifier(tween, [](dmTweenModifier* m) { m->~dmTweenModifier(); });
    tween->used = 0;
}
