// What one document may cost on the UI thread, whatever its source asks
// for: about a second's work, charged by the parse, the style and the
// layout before each piece of it is done. Each kind of work costs what it
// was measured to take (the thread's CPU time, scripts/bench html)
// relative to the cheapest step (one style rule tried); once the budget is
// spent the stage working stops where it stands and the page ends with the
// mark that shows it was cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace html {

enum class Work {
    Rule,         // a style rule tried, or an ancestor a selector looked at
    Declaration,  // a declaration applied to an element's style
    Node,         // an element or text built by the parse
    Item,         // something painted: a fill, frame, text run or picture
    BandEntry,    // an item, box or link area filed in a band of the page
    Line,         // a line laid out
    FloatLook,    // 24 floats looked at beside a line
    Font,         // a font a layout uses, as dear as making and measuring it
    Picture,      // a picture asked of the host
    Text,         // eight characters read or copied: of attributes, style sheets, styles, substitutions, runs
    Key,          // a name filed in a table or looked up there: an element's class for the selectors, a body attribute
    Style,        // an element's style computed and kept
    Piece,        // an inline piece of a run of lines: text, picture, break, float or frame
    Glyph,        // a character the system measured
    Scan,         // 24 characters of a declaration's value looked through as it is applied
    Sheet,        // a selector, a rule of a group or a third of a block read from a style sheet and filed
    Move,         // eight rects of an inline-block moved to where its line put it
    FontLook,     // a style's font found: its families folded onto the installed ones, the result looked up
    Count
};

class WorkBudget {
public:
    // About a second of work: a unit costs a desktop's thread 9 to 23 ns,
    // so that even the dearest kind spends the budget within a second.
    static constexpr uint64_t kDocument = 40000000;

    explicit WorkBudget(uint64_t limit = kDocument) : limit_(limit) {}

    // What one step of each kind costs.
    static constexpr uint64_t Cost(Work kind) {
        constexpr uint64_t kCosts[] = {1, 10, 8, 16, 1, 40, 1, 7000, 20000, 3, 4, 200, 10, 3, 1, 40, 1, 100};
        return kCosts[static_cast<size_t>(kind)];
    }

    void Charge(Work kind, uint64_t steps = 1) {
        done_[static_cast<size_t>(kind)] += steps;
        used_ += steps * Cost(kind);
    }
    // Text is charged by its characters, eight to a step.
    void ChargeText(uint64_t characters) { Charge(Work::Text, (characters + 7) / 8); }
    // Looking through is cheaper: a value scanned, floats compared.
    void ChargeScan(uint64_t characters) { Charge(Work::Scan, (characters + 23) / 24); }
    void ChargeFloatLooks(uint64_t floats) { Charge(Work::FloatLook, (floats + 23) / 24); }
    void ChargeMoves(uint64_t rects) { Charge(Work::Move, (rects + 7) / 8); }
    bool Spent() const { return used_ + held_ >= limit_; }
    // Whether that many more steps of the kind still fit.
    bool Allows(Work kind, uint64_t steps = 1) const { return used_ + held_ + steps * Cost(kind) <= limit_; }
    // Keeps that much back for the stages still to come (0: none), so that
    // what the parse and the style kept can still be laid out.
    void Hold(uint64_t units) { held_ = units; }
    uint64_t Used() const { return used_; }
    uint64_t Limit() const { return limit_; }
    // How many steps of the kind were charged.
    uint64_t Done(Work kind) const { return done_[static_cast<size_t>(kind)]; }

private:
    uint64_t limit_;
    uint64_t used_ = 0;
    uint64_t held_ = 0;
    std::array<uint64_t, static_cast<size_t>(Work::Count)> done_{};
};

}  // namespace html
