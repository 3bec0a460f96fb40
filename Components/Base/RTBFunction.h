#pragma once
// Callback objects (functors) of the callback lists. Every functor is a heap object owned by exactly
// one connection, which deletes it through the virtual destructor.

#include <utility>

namespace omRTB {

using FreeFunction = void (*)();

class FunctionBase {
public:
    virtual ~FunctionBase() = default;
    // Whether the functor calls this free function (only the global functor can).
    virtual bool refersToFunction(FreeFunction) const { return false; }
    // Whether the functor calls a member of this object (only member functors can).
    virtual bool refersToObject(const void*) const { return false; }
};

// Abstract base of the functors of one argument list. Arguments are passed exactly as the template
// arguments spell them: by value, by pointer or by reference.
template <class... Args>
class Function : public FunctionBase {
public:
    virtual void invoke(Args... args) = 0;
};

using FunctionVoid = Function<>;
template <class A>
using FunctionArg = Function<A>;
template <class A, class B>
using Function2Args = Function<A, B>;
template <class A, class B, class C>
using Function3Args = Function<A, B, C>;
template <class A, class B, class C, class D>
using Function4Args = Function<A, B, C, D>;

// A member function of a receiving object; the object is not owned.
template <class T, class... Args>
class MemberFunction final : public Function<Args...> {
public:
    using Method = void (T::*)(Args...);

    MemberFunction(T* object, Method method) : m_object(object), m_method(method) {}

    bool refersToObject(const void* object) const override { return object == m_object; }
    void invoke(Args... args) override { (m_object->*m_method)(std::forward<Args>(args)...); }

private:
    T* m_object;
    Method m_method;
};

// Member functors: the argument types first, then the receiving class.
template <class T>
using FunctionVoidMember = MemberFunction<T>;
template <class A, class T>
using FunctionArgMember = MemberFunction<T, A>;
template <class A, class B, class T>
using Function2ArgsMember = MemberFunction<T, A, B>;
template <class A, class B, class C, class T>
using Function3ArgsMember = MemberFunction<T, A, B, C>;
template <class A, class B, class C, class D, class T>
using Function4ArgsMember = MemberFunction<T, A, B, C, D>;

// A free function without arguments; it has no lifetime to track.
class FunctionVoidGlobal final : public FunctionVoid {
public:
    explicit FunctionVoidGlobal(FreeFunction function) : m_function(function) {}

    bool refersToFunction(FreeFunction function) const override { return function == m_function; }
    void invoke() override { m_function(); }

private:
    FreeFunction m_function;
};

}  // namespace omRTB
