#pragma once
// A pool of idle items: GetObject takes the oldest idle one or makes a new one; PutObject keeps
// an item while at most `_maxPool` are idle and disposes of it otherwise, so at most
// `_maxPool` + 1 stay idle. An item that is already idle is not queued a second time: two
// owners handing the same item back must not get it out twice.

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace rook {

template <class T>
class AudioPool {
public:
    using Item = std::shared_ptr<T>;

    // Throws std::invalid_argument naming the parameter when a function is missing.
    AudioPool(std::function<Item()> objectGenerator, std::function<void(Item)> objectDestroy, int maxPool)
        : _objectGenerator(std::move(objectGenerator)), _objectDestroy(std::move(objectDestroy)), _maxPool(maxPool) {
        if (!_objectGenerator) throw std::invalid_argument("argument missing: objectGenerator");
        if (!_objectDestroy) throw std::invalid_argument("argument missing: objectDestroy");
    }

    Item GetObject() {
        if (_objects.empty()) return _objectGenerator();
        Item item = std::move(_objects.front());
        _objects.pop_front();
        return item;
    }

    void PutObject(Item item) {
        if (std::find(_objects.begin(), _objects.end(), item) != _objects.end()) return;
        if (static_cast<int>(_objects.size()) <= _maxPool) {
            _objects.push_back(std::move(item));
        } else {
            _objectDestroy(std::move(item));
        }
    }

private:
    std::deque<Item> _objects;
    std::function<Item()> _objectGenerator;
    std::function<void(Item)> _objectDestroy;
    int _maxPool;
};

}  // namespace rook
