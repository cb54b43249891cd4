// Tween controllers: a short list of modifiers, kept by value inside the
// controller, that reshape a progress value before it interpolates between
// two numbers (eases and clamps of the world map and the stage select).
//
// The controller counts its room in words: a clamp takes one word, a power
// two, and at most 15 are used, so five modifiers of the longest list the
// screens build (four powers and a clamp) fit and a 16th word is refused. A
// word is 8 bytes here: every modifier starts with its dispatch pointer.
#pragma once

#include <cstddef>
#include <cstdint>

// What the modifiers reshape during one evaluation.
struct dmTweenState {
    float from;
    float to;
    float t;   // the progress being reshaped
    float t0;  // the progress as given
};

class dmTweenModifier {
public:
    virtual void Apply(dmTweenState* state) const = 0;
    // Copy-constructs the modifier at the place (nothing for null).
    virtual void CloneInto(void* place) const = 0;
    // The object's size in bytes.
    virtual size_t Size() const = 0;
    virtual ~dmTweenModifier() = default;
};

// Eases out for a positive power, in for a negative one: each whole unit
// squares the curve again, a fraction interpolates between neighbours.
class dmTweenPower final : public dmTweenModifier {
public:
    explicit dmTweenPower(float p) : power(p) {}
    void Apply(dmTweenState* state) const override;
    void CloneInto(void* place) const override;
    size_t Size() const override { return sizeof(dmTweenPower); }

    float power;
};

// Keeps the progress within [0, 1].
class dmTweenClamp final : public dmTweenModifier {
public:
    void Apply(dmTweenState* state) const override;
    void CloneInto(void* place) const override;
    size_t Size() const override { return sizeof(dmTweenClamp); }
};

constexpr size_t DM_TWEEN_WORD = 8;
constexpr uint32_t DM_TWEEN_WORDS = 15;

class dmTween {
public:
    dmTween() = default;
    dmTween(const dmTween&) = delete;
    dmTween& operator=(const dmTween&) = delete;
    ~dmTween();

    // Appends a copy of the modifier when it fits; a full controller leaves
    // it out without a word.
    void Add(const dmTweenModifier& modifier);

    alignas(DM_TWEEN_WORD) unsigned char buffer[DM_TWEEN_WORDS * DM_TWEEN_WORD] = {};
    uint32_t used = 0;  // words in use
};

// from + (to - from) x the progress t after every modifier, in order.
float dmTweenEvaluate(dmTween* tween, float from, float to, float t);
// Destroys the modifiers and empties the controller.
void dmTweenClear(dmTween* tween);

static_assert(sizeof(dmTweenClamp) <= DM_TWEEN_WORD, "a clamp takes one word");
static_assert(sizeof(dmTweenPower) <= 2 * DM_TWEEN_WORD, "a power takes two words");
