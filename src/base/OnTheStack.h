#pragma once

// Counts a piece of work while it is on the stack, whichever way it returns: nested calls count each.
class OnTheStack {
public:
    explicit OnTheStack(int& count) : count_(count) { ++count_; }
    ~OnTheStack() { --count_; }
    OnTheStack(const OnTheStack&) = delete;
    OnTheStack& operator=(const OnTheStack&) = delete;

private:
    int& count_;
};
