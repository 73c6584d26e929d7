// Owning handles and small helpers for COM and the Win32 API: every early
// return releases what it took.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zavrek::win32 {

// One reference to a COM object.
template <typename T> class ComPtr {
  public:
    ComPtr() = default;
    ComPtr(const ComPtr& other) : held_(other.held_) {
        if (held_ != nullptr) {
            held_->AddRef();
        }
    }
    ComPtr(ComPtr&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(held_, other.held_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Takes over a reference the caller already owns.
    static ComPtr adopt(T* object) {
        ComPtr owner;
        owner.held_ = object;
        return owner;
    }
    // Takes a reference of its own.
    static ComPtr share(T* object) {
        if (object != nullptr) {
            object->AddRef();
        }
        return adopt(object);
    }

    T* get() const { return held_; }
    T* operator->() const { return held_; }
    explicit operator bool() const { return held_ != nullptr; }
    // For a call that returns a new reference through its last argument.
    T** put() {
        reset();
        return &held_;
    }
    void reset() {
        if (held_ != nullptr) {
            std::exchange(held_, nullptr)->Release();
        }
    }

  private:
    T* held_ = nullptr;
};

// A string that WebView2 allocated with CoTaskMemAlloc.
class CoString {
  public:
    CoString() = default;
    CoString(const CoString&) = delete;
    CoString& operator=(const CoString&) = delete;
    ~CoString() { CoTaskMemFree(text_); }
    LPWSTR* put() {
        CoTaskMemFree(text_);
        text_ = nullptr;
        return &text_;
    }
    std::wstring_view view() const { return text_ != nullptr ? text_ : L""; }

  private:
    LPWSTR text_ = nullptr;
};

// A COM object of the one interface `Interface` whose Invoke calls a
// function: the handlers WebView2 calls back for events and completions.
template <typename Interface, const IID& iid, typename... Args>
class Callback final : public Interface {
  public:
    using Function = std::function<HRESULT(Args...)>;

    // A new handler, with the one reference the caller owns.
    static ComPtr<Interface> make(Function function) {
        return ComPtr<Interface>::adopt(new Callback(std::move(function)));
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(wanted, IID_IUnknown) || IsEqualIID(wanted, iid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

  private:
    explicit Callback(Function function) : function_(std::move(function)) {}
    ~Callback() = default;

    LONG references_ = 1;
    Function function_;
};

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

} // namespace zavrek::win32
