#pragma once
// The toolkit's exceptions. They report programming errors (a message without a sender, a forwarding
// loop, a second factory, a kind outside its table) and are not caught inside the toolkit. They must
// never unwind through Qt: the native layer's dispatch and paint entries catch them (as any
// std::exception) and take the program's crash path.

#include <exception>

namespace omUI {

// The root of the family; carries no data.
class Error : public std::exception {
public:
    const char* what() const noexcept override { return "omUI::Error"; }
};

// A call the toolkit's implementation cannot serve.
class ImplError : public Error {
public:
    const char* what() const noexcept override { return "omUI::ImplError"; }
};

// A required object was null.
class NullError : public ImplError {
public:
    const char* what() const noexcept override { return "omUI::NullError"; }
};

// A message would be caused by a message its own sender sent.
class CycleError : public ImplError {
public:
    const char* what() const noexcept override { return "omUI::CycleError"; }
};

}  // namespace omUI
