#pragma once
// Timed calls of components' methods by name (Component::Invoke). A call is due at the first
// frame start, after the frame it was made in, whose game time has reached its deadline; due
// calls run in deadline order, then in the order they were made.

#include <memory>
#include <string>

namespace rook::engine {

class Component;

class InvokeScheduler {
public:
    static void Add(const std::shared_ptr<Component>& host, const std::string& method, double seconds);
    static void Cancel(const Component& host);
    static void Cancel(const Component& host, const std::string& method);
    static bool IsPending(const Component& host);
    static bool IsPending(const Component& host, const std::string& method);

    // Runs the calls that are due (the engine calls it at the start of each frame).
    static void RunDue();
    static void Clear();
};

}  // namespace rook::engine
