#pragma once
// Replacing GL functions behind epoxy's pointers, for the tests and benchmarks that watch the
// program's GL calls.
#include <epoxy/gl.h>

// Calls the GL function behind a replaced epoxy pointer. Until its first call the saved pointer
// is epoxy's resolver, which calls on through the global pointer (the hook again), so the
// resolver is put back for the call and the resolved function saved afterwards.
template <typename Function, typename... Args>
auto CallReal(Function& global, Function& saved, Function hook, Args... args) {
    global = saved;
    struct Rehook {
        Function& global;
        Function& saved;
        Function hook;
        ~Rehook() {
            saved = global;
            global = hook;
        }
    } rehook{global, saved, hook};
    return global(args...);
}

// One integer of GL state.
inline GLint GlInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
