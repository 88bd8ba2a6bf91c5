// Object: identity and lifetime token shared by GameObject and Component, plus Ref<T>, a
// non-owning handle that turns null once the engine has really deleted the object.
// Use Ref<T> to keep a pointer across routine suspensions or frames. Not thread-safe.
#pragma once

#include <cstdint>
#include <memory>

namespace pj {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return id_; }
    // True from Destroy() until the end-of-frame deletion.
    bool IsDestroying() const { return destroying_; }

private:
    template <class T>
    friend class Ref;
    friend class Engine;
    friend struct EngineState;
    friend class GameObject;
    uint64_t id_;
    bool destroying_ = false;
    std::shared_ptr<const bool> life_;
};

// Ref<T>: weak reference to an engine object.
//   Ref<Image> img(someImage); co_await Wait::Seconds(1); if (auto* i = img.Get()) i->color = c;
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* obj)
        : ptr_(obj),
          life_(obj ? std::weak_ptr<const bool>(static_cast<const Object*>(obj)->life_) : std::weak_ptr<const bool>()) {}
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Alive and not marked for destruction.
    bool IsValid() const {
        T* p = Get();
        return p && !p->IsDestroying();
    }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const bool> life_;
};

} // namespace pj
