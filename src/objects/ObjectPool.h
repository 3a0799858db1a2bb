#pragma once
// A stack of released elements with optional callbacks on get and release. The pool makes
// nothing: Get on an empty pool is an error. `countAll` is the user's own count of the
// elements made for the pool; the pool never changes it.

#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/engine/device/Console.h"

namespace rook {

// Whether two elements are the same one; a type with its own sense of identity specialises it.
template <class T>
struct PoolElementIdentity {
    static bool Same(const T& a, const T& b) { return a == b; }
};

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T)>;

    ObjectPool(Action actionOnGet, Action actionOnRelease)
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    int countAll = 0;
    int countActive() const { return countAll - countInactive(); }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }

    // Throws std::out_of_range on an empty pool.
    T Get() {
        if (m_Stack.empty()) throw std::out_of_range("ObjectPool.Get: the pool is empty");
        T element = std::move(m_Stack.back());
        m_Stack.pop_back();
        if (m_ActionOnGet) m_ActionOnGet(element);
        return element;
    }

    // Releasing the element on top again is reported, and still pushed.
    void Release(T element) {
        if (!m_Stack.empty() && PoolElementIdentity<T>::Same(m_Stack.back(), element)) {
            engine::Console::Error("Internal error. Trying to destroy object that is already released to pool.");
        }
        if (m_ActionOnRelease) m_ActionOnRelease(element);
        m_Stack.push_back(std::move(element));
    }

private:
    std::vector<T> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
};

}  // namespace rook
