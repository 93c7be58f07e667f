#pragma once
// The graphics states of one page: the top is the current state; save pushes a
// copy of it, restore pops. Forms run on the page's stack.

#include "pdf/content/QVPDFRenderState.h"

#include <memory>
#include <vector>

class RenderingStateStack {
public:
    /// One new state.
    RenderingStateStack() { reset(); }
    /// Removes every state and pushes one new state.
    void reset();
    /// The current state, or none when the stack is empty. The pointer stays
    /// valid while the state is on the stack.
    QVPDFRenderState* topRenderingState();
    const QVPDFRenderState* topRenderingState() const;
    void saveRenderingState(std::unique_ptr<QVPDFRenderState> state);
    /// Removes the top state and hands it back; none when the stack is empty.
    std::unique_ptr<QVPDFRenderState> restoreRenderingState();
    size_t depth() const { return stack_.size(); }
    /// The state at `index`, counted from the bottom (0); none past the top.
    const QVPDFRenderState* stateAt(size_t index) const {
        return index < stack_.size() ? stack_[index].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<QVPDFRenderState>> stack_;
};

/// Pushes a state onto a stack for as long as it lives, and pops it and
/// whatever was pushed above it after, also when a report throws.
class PushedRenderingState {
public:
    PushedRenderingState(RenderingStateStack& stack, std::unique_ptr<QVPDFRenderState> state)
        : stack_(stack), depth_(stack.depth()) {
        stack.saveRenderingState(std::move(state));
    }
    ~PushedRenderingState() {
        while (stack_.depth() > depth_)
            (void)stack_.restoreRenderingState();
    }
    PushedRenderingState(const PushedRenderingState&) = delete;
    PushedRenderingState& operator=(const PushedRenderingState&) = delete;

private:
    RenderingStateStack& stack_;
    size_t depth_;
};

