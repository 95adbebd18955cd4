// One of the toolkit's global objects (`display`, `screen`, `formLook` ...): it owns its
// instance, which its layer's start-up function makes afresh, and reads like a pointer to it
// (null before the first start).
#pragma once

#include <memory>
#include <utility>

template <class T>
class GlobalObject {
public:
    constexpr GlobalObject() = default;
    GlobalObject(const GlobalObject&) = delete;
    GlobalObject& operator=(const GlobalObject&) = delete;

    // The old instance goes first, so nothing reaches it through the global while it is
    // destroyed or while the new one is made.
    template <class... Args>
    T& make(Args&&... args) {
        release();
        object_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *object_;
    }
    void release() { object_.reset(); }

    T* get() const { return object_.get(); }
    operator T*() const { return object_.get(); }
    T* operator->() const { return object_.get(); }
    T& operator*() const { return *object_; }

private:
    std::unique_ptr<T> object_;
};
