// HLSL compiled at run time: shaderc turns the source into SPIR-V (keeping the HLSL semantics
// as decorations), SPIRV-Cross turns SPIR-V into GLSL 450 and GL links one separable program
// per stage. Programs are bound through one program pipeline object.
#include "platform/shader_compiler.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>
#include <shaderc/shaderc.h>
#include <spirv_cross/spirv_cross_c.h>

#include "platform/sdl_gl/bounded_thread.h"
#include "platform/sdl_gl/errno_status.h"
#include "platform/sdl_gl/gl_context_check.h"
#include "platform/sdl_gl/gl_shared.h"
#include "platform/sdl_gl/regular_file.h"
#include "platform/sdl_gl/shader_source_limits.h"
#include "platform/sdl_gl/startup_workers.h"
#include "platform/sdl_gl/wide_text.h"
#include "platform/window.h"

enum class ShaderStage : uint8_t { Vertex, Pixel };

struct CompiledShader {
    ShaderStage stage;
    std::vector<uint32_t> spirv;
};

struct VertexShader {
    GLuint program;
};
struct PixelShader {
    GLuint program;
};
struct GeometryShader {
    GLuint program;
};
struct HullShader {
    GLuint program;
};
struct ComputeShader {
    GLuint program;
};
struct DomainShader {
    GLuint program;
};

namespace {
constexpr GLuint MaxVertexAttributes = 16;

struct LayoutAttribute {
    GLuint location;
    GLint components;
    GLuint byteOffset;
};
} // namespace

struct InputLayout {
    GLuint count;
    LayoutAttribute attributes[MaxVertexAttributes];
};

namespace {
// The one compiler of the start-up: creating it costs far more than a compilation.
shaderc_compiler_t Compiler = nullptr;
// All stages are bound through this pipeline; created with the first shader object.
GLuint Pipeline = 0;

// The semantic decoration that glslang writes with the HLSL-functionality option.
constexpr SpvDecoration UserSemanticDecoration = static_cast<SpvDecoration>(5635);

// No real shader file comes near this; a larger one is refused before it is read.
constexpr size_t SourceLimit = 1 << 20;

// Only a regular file is read, opened without blocking (a FIFO of that name cannot hold the
// start), and only up to the limit: a folder, FIFO or device is refused as the platform
// refuses to read a folder as a file, a larger file as too large.
Status ReadSourceFile(const wchar_t* path, std::string* source) {
    char utf8Path[1024];
    WideToUtf8(path, utf8Path, sizeof utf8Path);
    for (char* c = utf8Path; *c != '\0'; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
    }
    const int error = ReadRegularFile(utf8Path, SourceLimit, false, source);
    return error != 0 ? StatusFromErrno(error) : StatusOk;
}

bool ProfileStage(const char* profile, ShaderStage* stage) {
    if (std::strncmp(profile, "vs_", 3) == 0) {
        *stage = ShaderStage::Vertex;
        return true;
    }
    if (std::strncmp(profile, "ps_", 3) == 0) {
        *stage = ShaderStage::Pixel;
        return true;
    }
    return false;
}

// glslang links a source without the entry point into an empty program and only warns.
bool EntryPointMissing(shaderc_compilation_result_t result) {
    const char* messages = shaderc_result_get_error_message(result);
    return messages != nullptr && std::strstr(messages, "Entry point not found") != nullptr;
}

// SPIRV-Cross's view of one compiled stage; everything is freed with the context.
struct CrossCompiler {
    spvc_context context = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;

    CrossCompiler() = default;
    CrossCompiler(const CrossCompiler&) = delete;
    CrossCompiler& operator=(const CrossCompiler&) = delete;
    ~CrossCompiler() {
        if (context != nullptr) {
            spvc_context_destroy(context);
        }
    }
};

bool OpenCrossCompiler(const CompiledShader& code, CrossCompiler* cross) {
    spvc_parsed_ir ir = nullptr;
    return spvc_context_create(&cross->context) == SPVC_SUCCESS &&
           spvc_context_parse_spirv(cross->context, code.spirv.data(), code.spirv.size(), &ir) ==
               SPVC_SUCCESS &&
           spvc_context_create_compiler(cross->context, SPVC_BACKEND_GLSL, ir,
                                        SPVC_CAPTURE_MODE_TAKE_OWNERSHIP,
                                        &cross->compiler) == SPVC_SUCCESS &&
           spvc_compiler_create_shader_resources(cross->compiler, &cross->resources) ==
               SPVC_SUCCESS;
}

// GLSL 450 keeps the locations of stage inputs and outputs, so the stages of a pipeline
// match by location, as they do by semantic order on Windows. Constant
// buffers keep the bindings glslang gave them (their register, else the next free one). On the
// thread whose GL context is current.
Status BuildStageProgram(const CompiledShader& code, GLenum type, GLuint* program) {
    CrossCompiler cross;
    if (!OpenCrossCompiler(code, &cross)) {
        return StatusFail;
    }
    spvc_compiler_options options = nullptr;
    if (spvc_compiler_create_compiler_options(cross.compiler, &options) != SPVC_SUCCESS) {
        return StatusFail;
    }
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 450);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_SEPARATE_SHADER_OBJECTS,
                                   SPVC_TRUE);
    spvc_compiler_install_compiler_options(cross.compiler, options);
    const char* glsl = nullptr;
    if (spvc_compiler_compile(cross.compiler, &glsl) != SPVC_SUCCESS) {
        return StatusFail;
    }

    const GLuint created = glCreateShaderProgramv(type, 1, &glsl);
    GLint linked = GL_FALSE;
    if (created != 0) {
        glGetProgramiv(created, GL_LINK_STATUS, &linked);
    }
    if (linked != GL_TRUE) {
        if (created != 0) {
            glDeleteProgram(created);
        }
        return StatusFail;
    }
    *program = created;
    return StatusOk;
}

// "COLOR1" is the semantic "COLOR" with index 1; no digits means index 0.
void SplitSemantic(const char* semantic, std::string* name, uint32_t* index) {
    const size_t length = std::strlen(semantic);
    size_t digits = length;
    while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9') {
        --digits;
    }
    name->assign(semantic, digits);
    *index = 0;
    for (size_t i = digits; i < length; ++i) {
        *index = *index * 10 + static_cast<uint32_t>(semantic[i] - '0');
    }
}

bool SameSemanticName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        const auto upperA = static_cast<unsigned char>(a[i]) & 0xDFu;
        const auto upperB = static_cast<unsigned char>(b[i]) & 0xDFu;
        if (upperA != upperB) {
            return false;
        }
    }
    return i == a.size() && b[i] == '\0';
}

GLint FormatComponents(VertexElementFormat format) {
    return format == VertexElementFormat::Float3 ? 3 : 4;
}

GLuint FormatBytes(VertexElementFormat format) {
    return static_cast<GLuint>(FormatComponents(format)) * 4;
}

void ReleaseProgram(GLuint program) {
    if (program != 0 && GlContextIsCurrent()) {
        glDeleteProgram(program);
    }
}

void UseStage(GLbitfield stage, GLuint program) {
    if (Pipeline == 0) {
        return;
    }
    // A program in use (text drawing leaves one) would take precedence over the pipeline.
    glUseProgram(0);
    glBindProgramPipeline(Pipeline);
    glUseProgramStages(Pipeline, stage, program);
}
} // namespace

namespace {
// Hands the heap pages that the compilations freed back to the system: the frame never
// needs them.
void ReturnFreedMemory() {
    malloc_trim(0);
}

// What the compiler's recursive parser is given at most: the preprocessed source's size and
// its deepest nesting of brackets. Real shaders stay far below both.
constexpr size_t PreprocessedLimit = 4u << 20;
constexpr int NestingLimit = 256;
// Tokens a source may become once its macros are expanded.
constexpr uint64_t ExpandedTokenLimit = 1u << 20;
// The stack of a compiling thread, and how long a compilation may take.
constexpr size_t CompileStackBytes = size_t{512} << 20;
constexpr int64_t CompileTimeLimitMs = 10000;

std::mutex CompilerCreation;
// Held by a fork and by the allocations of the threads that wait for children.
std::mutex ForkLock;
// The compiler has compiled the warm-up programs (see PrepareCompiler).
std::mutex WarmUpLock;
bool WarmedUp = false;
// A compilation ran past its time and its thread was left running.
bool CompileLeftRunning = false;

shaderc_compile_options_t CompileOptions() {
    shaderc_compile_options_t options = shaderc_compile_options_initialize();
    if (options == nullptr) {
        return nullptr;
    }
    shaderc_compile_options_set_source_language(options, shaderc_source_language_hlsl);
    // Keeps each input's semantic readable, so layouts bind by semantic.
    shaderc_compile_options_set_hlsl_functionality1(options, true);
    // Optimisation would strip the names and semantics the reflection reads.
    shaderc_compile_options_set_optimization_level(options, shaderc_optimization_level_zero);
    shaderc_compile_options_set_auto_bind_uniforms(options, true);
    return options;
}

// Compiles one entry point of a source to SPIR-V; the compiler is created by the first call.
// A source whose brackets nest too deeply or whose macros would expand too far is refused
// before the compiler sees it; then it is preprocessed, and what the parser would get is
// checked again.
Status CompileSource(const std::string& source, const wchar_t* path, ShaderStage stage,
                     const char* entryPoint, CompiledShader** code) {
    if (NestingDepth(source) > NestingLimit ||
        ExpandedTokenEstimate(source, ExpandedTokenLimit + 1) > ExpandedTokenLimit) {
        return StatusFail;
    }
    {
        const std::lock_guard<std::mutex> lock(CompilerCreation);
        if (Compiler == nullptr) {
            Compiler = shaderc_compiler_initialize();
            if (Compiler == nullptr) {
                return StatusOutOfMemory;
            }
        }
    }
    shaderc_compile_options_t options = CompileOptions();
    if (options == nullptr) {
        return StatusOutOfMemory;
    }
    char fileName[1024];
    WideToUtf8(path, fileName, sizeof fileName);
    const shaderc_shader_kind kind =
        stage == ShaderStage::Vertex ? shaderc_vertex_shader : shaderc_fragment_shader;
    shaderc_compilation_result_t preprocessed = shaderc_compile_into_preprocessed_text(
        Compiler, source.data(), source.size(), kind, fileName, entryPoint, options);
    shaderc_compilation_result_t result = nullptr;
    if (preprocessed != nullptr &&
        shaderc_result_get_compilation_status(preprocessed) == shaderc_compilation_status_success &&
        shaderc_result_get_length(preprocessed) <= PreprocessedLimit &&
        NestingDepth(std::string_view(shaderc_result_get_bytes(preprocessed),
                                      shaderc_result_get_length(preprocessed))) <= NestingLimit) {
        result = shaderc_compile_into_spv(Compiler, shaderc_result_get_bytes(preprocessed),
                                          shaderc_result_get_length(preprocessed), kind, fileName,
                                          entryPoint, options);
    }
    shaderc_compile_options_release(options);

    Status status = StatusOk;
    if (preprocessed == nullptr) {
        status = StatusOutOfMemory;
    } else if (result == nullptr ||
               shaderc_result_get_compilation_status(result) !=
                   shaderc_compilation_status_success ||
               EntryPointMissing(result) || shaderc_result_get_length(result) % 4 != 0) {
        status = StatusFail;
    } else {
        auto* compiled = new CompiledShader{stage, {}};
        compiled->spirv.resize(shaderc_result_get_length(result) / 4);
        std::memcpy(compiled->spirv.data(), shaderc_result_get_bytes(result),
                    shaderc_result_get_length(result));
        *code = compiled;
    }
    if (result != nullptr) {
        shaderc_result_release(result);
    }
    if (preprocessed != nullptr) {
        shaderc_result_release(preprocessed);
    }
    return status;
}

// Bytes a child's reply may have: its status, a word count and the SPIR-V words.
constexpr size_t ReplyLimit = 64u << 20;
// Memory a compiling child may take beyond what it starts with.
constexpr uint64_t ChildMemoryAllowance = uint64_t{2} << 30;

bool WriteAllTo(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In the child: address space beyond the allowance is refused, so a source that makes the
// compiler allocate without end fails there.
void LimitChildMemory() {
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) {
        return;
    }
    const uint64_t pages = std::strtoull(text, nullptr, 10);
    const uint64_t limit =
        pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + ChildMemoryAllowance;
    const rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
}

// Makes the compiler here, before any fork, and has it compile a fixed program of each stage
// once: the compiler builds its tables of built-in names on its first compilation of a
// stage, which every child then starts with instead of building them again.
bool PrepareCompiler() {
    const std::lock_guard<std::mutex> lock(WarmUpLock);
    if (!WarmedUp) {
        const std::string warmUp = "float4 main() : SV_Target { return 0; }\n";
        for (const ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Pixel}) {
            CompiledShader* code = nullptr;
            CompileSource(warmUp, L"warm-up", stage, "main", &code);
            delete code;
        }
        WarmedUp = true;
    }
    const std::lock_guard<std::mutex> created(CompilerCreation);
    return Compiler != nullptr;
}

// One compilation for a child process, and what came back.
struct IsolatedJob {
    const std::string* source = nullptr;
    const wchar_t* path = nullptr;
    ShaderStage stage = ShaderStage::Vertex;
    const char* entryPoint = nullptr;
    bool answered = false; // the child's reply for it arrived whole
    Status status = StatusFail;
    CompiledShader* code = nullptr;
};

// The child a batch of compilations waits for, so that another thread can end it (StopChild).
struct RunningChild {
    std::mutex lock;
    pid_t pid = 0;
    bool stopped = false; // no child is started from now on
};

// Ends the child that is running, if any, and any that would be started; its jobs are then
// unanswered.
void StopChild(RunningChild& running) {
    const std::lock_guard<std::mutex> lock(running.lock);
    running.stopped = true;
    if (running.pid > 0) {
        kill(running.pid, SIGKILL);
    }
}

// Compiles the jobs in one child process of its own, in order, each reply (status, word
// count, SPIR-V words) sent as it is done. The compiler library has faults that a malformed
// source reaches (a null pointer in its uniform-block code, found by the fuzz target): a
// child that crashes, runs out of its memory allowance or past the time limit (it is then
// killed) leaves the jobs it did not answer unanswered, never ending the program.
void CompileIsolated(IsolatedJob* jobs, size_t count, RunningChild* running) {
#ifdef VELMORA_SANITIZED
    // The sanitizer build compiles in the process itself: its allocator's locks, held by
    // another thread at the fork, would stop the child. A fault of the compiler library
    // then ends the program, which the sanitizer reports.
    for (size_t i = 0; i < count; ++i) {
        jobs[i].status = CompileSource(*jobs[i].source, jobs[i].path, jobs[i].stage,
                                       jobs[i].entryPoint, &jobs[i].code);
        jobs[i].answered = true;
    }
    return;
#endif
    // A single compilation's child starts from the tables the parent built once; a batch's
    // child builds them itself, once for all its jobs, so the parent never runs the compiler
    // and keeps none of its code or tables.
    int ends[2];
    if ((count == 1 && !PrepareCompiler()) || pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t parent = getpid();
    pid_t child = -1;
    {
        // No thread of ours allocates while another forks: a child must not start with an
        // allocator lock that a thread of the parent held.
        const std::lock_guard<std::mutex> lock(ForkLock);
        if (running != nullptr) {
            const std::lock_guard<std::mutex> stopping(running->lock);
            if (!running->stopped) {
                child = fork();
            }
        } else {
            child = fork();
        }
    }
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (child == 0) {
        // The child ends with the thread that made it, whatever becomes of the program.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(1);
        }
        close(ends[0]);
        // A fault ends the child quietly; the parent reads it as unanswered jobs.
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            std::signal(signal, SIG_DFL);
        }
        LimitChildMemory();
        for (size_t i = 0; i < count; ++i) {
            CompiledShader* compiled = nullptr;
            const Status status = CompileSource(*jobs[i].source, jobs[i].path, jobs[i].stage,
                                                jobs[i].entryPoint, &compiled);
            const auto words =
                static_cast<uint32_t>(compiled != nullptr ? compiled->spirv.size() : 0);
            if (!WriteAllTo(ends[1], &status, sizeof status) ||
                !WriteAllTo(ends[1], &words, sizeof words) ||
                (words > 0 && !WriteAllTo(ends[1], compiled->spirv.data(), words * 4u))) {
                _exit(1);
            }
        }
        // No destructors or exit handlers: the parent's state is not the child's to end.
        _exit(0);
    }
    close(ends[1]);
    if (running != nullptr) {
        const std::lock_guard<std::mutex> lock(running->lock);
        running->pid = child;
    }
    std::vector<uint8_t> reply;
    size_t parsed = 0; // the jobs whose replies have been taken
    size_t at = 0;     // where the next reply starts
    // Each compilation has its time, counted from the reply before it.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(CompileTimeLimitMs);
    bool ended = false;    // the child closed its end
    bool timedOut = false; // a compilation ran past its time
    uint8_t chunk[65536];
    while (parsed < count && reply.size() <= ReplyLimit) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd wait{ends[0], POLLIN, 0};
        const int ready = left > 0 ? poll(&wait, 1, static_cast<int>(left)) : 0;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        const ssize_t n = read(ends[0], chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        const std::lock_guard<std::mutex> lock(ForkLock);
        reply.insert(reply.end(), chunk, chunk + n);
        // The replies that have arrived whole, in order.
        while (parsed < count && reply.size() - at >= 8) {
            Status status = StatusFail;
            uint32_t words = 0;
            std::memcpy(&status, reply.data() + at, 4);
            std::memcpy(&words, reply.data() + at + 4, 4);
            const size_t bytes = static_cast<size_t>(words) * 4;
            if ((status >= 0) != (words > 0)) {
                parsed = count; // not a reply of the child's: nothing more is taken
                break;
            }
            if (reply.size() - at - 8 < bytes) {
                break;
            }
            IsolatedJob& job = jobs[parsed++];
            if (words > 0) {
                job.code = new CompiledShader{job.stage, std::vector<uint32_t>(words)};
                std::memcpy(job.code->spirv.data(), reply.data() + at + 8, bytes);
            }
            job.status = status;
            job.answered = true;
            at += 8 + bytes;
            deadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(CompileTimeLimitMs);
        }
    }
    close(ends[0]);
    if (running != nullptr) {
        const std::lock_guard<std::mutex> lock(running->lock);
        running->pid = 0;
    }
    if (!ended) {
        kill(child, SIGKILL);
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // A compilation past its time has failed, as it does on a thread of its own; one that
    // ended the child (a crash, its memory) stays unanswered, for a compilation of its own.
    if (timedOut && parsed < count) {
        jobs[parsed].status = StatusFail;
        jobs[parsed].answered = true;
    }
}

// One compilation on a thread of its own. Owned by the caller while the thread runs in time;
// left to the thread (never freed) when it does not.
struct BoundedCompile {
    std::string source;
    std::wstring path;
    ShaderStage stage = ShaderStage::Vertex;
    std::string entryPoint;
    CompiledShader* code = nullptr;
    Status status = StatusFail;
    RunningChild child;
};

void* RunBoundedCompile(void* argument) {
    auto* compile = static_cast<BoundedCompile*>(argument);
    IsolatedJob job{&compile->source, compile->path.c_str(), compile->stage,
                    compile->entryPoint.c_str()};
    CompileIsolated(&job, 1, &compile->child);
    compile->code = job.code;
    compile->status = job.answered ? job.status : StatusFail;
    return nullptr;
}

// How long a thread whose compiling child has been ended takes to notice it, at most. The
// sanitizer build compiles in the process, where nothing ends a compilation: its thread is left
// to itself at once.
#ifdef VELMORA_SANITIZED
constexpr int64_t StoppedWorkerMs = 0;
#else
constexpr int64_t StoppedWorkerMs = 1000;
#endif

// Compiles with the stack and time a compilation may have; past the time it is a failed
// compilation, and the thread is left to end on its own. A close request ends the compilation
// (0x800704C7).
Status CompileBounded(const std::string& source, const wchar_t* path, ShaderStage stage,
                      const char* entryPoint, CompiledShader** code) {
    auto* compile = new BoundedCompile{source, path, stage, entryPoint, nullptr, StatusFail, {}};
    BoundedThread thread;
    if (!StartBoundedThread(thread, RunBoundedCompile, compile, CompileStackBytes)) {
        delete compile;
        return StatusOutOfMemory;
    }
    const ThreadWait wait =
        JoinBoundedThreadUnless(thread, CompileTimeLimitMs + 5000, PlatformCloseRequested);
    if (wait == ThreadWait::Stopped) {
        StopChild(compile->child);
        if (!JoinBoundedThread(thread, StoppedWorkerMs)) {
            CompileLeftRunning = true; // compile stays with the thread
        } else {
            ReleaseCompiledShader(compile->code);
            delete compile;
        }
        return StatusCancelled;
    }
    if (wait == ThreadWait::TimedOut) {
        CompileLeftRunning = true;
        return StatusFail; // compile stays with the thread
    }
    *code = compile->code;
    const Status status = compile->status;
    delete compile;
    return status;
}

// SPIR-V to GLSL and the driver's compilation and link of one stage, on a thread of its own
// with the context made current there. Owned by the caller while the thread runs in time; left
// to the thread (never freed) when it does not.
struct StageBuild {
    CompiledShader code;
    GLenum type = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GLuint program = 0;
    Status status = StatusFail;
};

void* RunStageBuild(void* argument) {
    auto* build = static_cast<StageBuild*>(argument);
    if (SDL_GL_MakeCurrent(build->window, build->gl) == 0) {
        build->status = BuildStageProgram(build->code, build->type, &build->program);
        SDL_GL_MakeCurrent(build->window, nullptr);
    }
    // SDL keeps the current context per thread, in storage that only its own threads free.
    SDL_TLSCleanup();
    return nullptr;
}

// The stack a stage's build is given, of which only the pages it reaches are committed. The
// driver's GLSL compiler recurses deeper the more statements a function has: measured with
// llvmpipe, 4.0 MiB for 6,000 plain statements, 5.4 MiB for 8,000, 6.7 MiB for 10,000 (the
// main thread's 8 MiB overflows at 12,000), so about 25 MiB for the 37,000 of the largest
// source allowed (1 MiB); ten times that leaves room for the sanitizers' larger frames.
constexpr size_t StageBuildStackBytes = size_t{256} << 20;

// Builds the stage on a thread with the stack and time a compilation may have, the context
// handed to it and back. Past the time, or at a close request (0x800704C7), the thread keeps
// the context: the device is gone, the stage fails, and the process ends without destructors.
Status CreateStageProgram(const CompiledShader& code, GLenum type, GLuint* program) {
    if (!GlContextIsCurrent()) {
        return StatusInvalidArgument; // no device to create the program on
    }
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    SDL_GLContext gl = SDL_GL_GetCurrentContext();
    auto* build = new StageBuild{code, type, window, gl, 0, StatusFail};
    SDL_GL_MakeCurrent(window, nullptr);
    BoundedThread thread;
    if (!StartBoundedThread(thread, RunStageBuild, build, StageBuildStackBytes)) {
        SDL_GL_MakeCurrent(window, gl);
        delete build;
        return StatusOutOfMemory;
    }
    const ThreadWait wait =
        JoinBoundedThreadUnless(thread, CompileTimeLimitMs, PlatformCloseRequested);
    if (wait != ThreadWait::Finished) {
        if (wait == ThreadWait::Stopped) {
            pthread_detach(thread.thread);
        }
        CompileLeftRunning = true; // build stays with the thread
        return wait == ThreadWait::Stopped ? StatusCancelled : StatusFail;
    }
    SDL_GL_MakeCurrent(window, gl);
    const Status status = build->status;
    *program = build->program;
    delete build;
    if (status >= 0 && Pipeline == 0) {
        glCreateProgramPipelines(1, &Pipeline);
    }
    return status;
}

// A compilation done ahead on the worker, with the source it compiled.
struct PrecompiledShader {
    std::wstring path;
    std::string entryPoint;
    std::string profile;
    bool done = false;  // the worker came to it
    bool taken = false; // the stage has taken it
    Status readStatus = StatusOk;
    Status status = StatusOk;
    CompiledShader* code = nullptr;
};

// The worker and its results; the worker writes them, and only the thread that joined it
// reads them. The worker answers within the time of all its compilations (each has its own),
// and the stage waits that long for it, so that nothing is compiled twice; only a worker that
// runs past that (in the sanitizer build, which compiles without a child) is left alone with
// its results and the compiler, which are then never touched again.
struct PrecompileRecord {
    BoundedThread worker;
    RunningChild child;
    bool abandoned = false;
    std::unique_ptr<std::vector<PrecompiledShader>> results =
        std::make_unique<std::vector<PrecompiledShader>>();
    PrecompileRecord() = default;
    PrecompileRecord(const PrecompileRecord&) = delete;
    PrecompileRecord& operator=(const PrecompileRecord&) = delete;
    ~PrecompileRecord() {
        StopChild(child);
        if (!JoinBoundedThread(worker, StoppedWorkerMs) || abandoned) {
            // Still in use by the worker, which the process's end stops.
            static_cast<void>(results.release());
        }
    }
} Precompile;

// Each file is read once, for all the requests that name it, and compiled from that reading.
void* RunPrecompile(void*) {
    std::vector<PrecompiledShader>& results = *Precompile.results;
    std::vector<std::string> sources(results.size());
    std::vector<IsolatedJob> jobs;
    std::vector<size_t> jobOf; // the result each job is for
    std::wstring readPath;
    size_t readIndex = 0;
    Status readStatus = StatusOk;
    for (size_t i = 0; i < results.size(); ++i) {
        PrecompiledShader& ahead = results[i];
        ShaderStage stage = ShaderStage::Vertex;
        if (!ProfileStage(ahead.profile.c_str(), &stage)) {
            continue;
        }
        if (ahead.path != readPath || i == 0) {
            readPath = ahead.path;
            readIndex = i;
            readStatus = ReadSourceFile(readPath.c_str(), &sources[i]);
        }
        ahead.readStatus = readStatus;
        if (readStatus >= 0) {
            jobs.push_back(IsolatedJob{&sources[readIndex], ahead.path.c_str(), stage,
                                       ahead.entryPoint.c_str()});
            jobOf.push_back(i);
        } else {
            ahead.done = true;
        }
    }
    // All in one child; what it did not answer (it crashed, or was ended) the stage compiles
    // on its own.
    CompileIsolated(jobs.data(), jobs.size(), &Precompile.child);
    for (size_t j = 0; j < jobs.size(); ++j) {
        PrecompiledShader& ahead = results[jobOf[j]];
        ahead.status = jobs[j].status;
        ahead.code = jobs[j].code;
        ahead.done = jobs[j].answered;
    }
    return nullptr;
}

// What the worker may take beyond its compilations: reading the files and starting its child.
constexpr int64_t PrecompileSlackMs = 5000;

enum class PrecompileWait : uint8_t { Joined, Abandoned, Closed };

// Waits for the worker as long as its compilations may take, or until a close request when
// one may end the wait.
PrecompileWait JoinPrecompile(bool (*stop)()) {
    if (Precompile.abandoned) {
        return PrecompileWait::Abandoned;
    }
    const int64_t bound =
        CompileTimeLimitMs * static_cast<int64_t>(Precompile.results->size()) + PrecompileSlackMs;
    switch (JoinBoundedThreadUnless(Precompile.worker, bound, stop)) {
    case ThreadWait::Finished:
        return PrecompileWait::Joined;
    case ThreadWait::Stopped:
        return PrecompileWait::Closed;
    case ThreadWait::TimedOut:
        break;
    }
    Precompile.abandoned = true;
    return PrecompileWait::Abandoned;
}

// Ends the worker's child and waits briefly for the worker: its results are not needed any
// more. False when the worker still runs (it is then left alone).
bool StopPrecompile() {
    StopChild(Precompile.child);
    if (!Precompile.abandoned && !JoinBoundedThread(Precompile.worker, StoppedWorkerMs)) {
        Precompile.abandoned = true;
    }
    return !Precompile.abandoned;
}

// The worker's result for this compilation when it compiled exactly this source; null when it
// has none (*status then 0), or when a close request ended the wait (*status 0x800704C7).
PrecompiledShader* FindPrecompiled(const wchar_t* path, const char* entryPoint, const char* profile,
                                   Status* status) {
    *status = StatusOk;
    const PrecompileWait wait = JoinPrecompile(PlatformCloseRequested);
    if (wait != PrecompileWait::Joined) {
        *status = wait == PrecompileWait::Closed ? StatusCancelled : StatusOk;
        return nullptr;
    }
    for (PrecompiledShader& ahead : *Precompile.results) {
        if (ahead.done && !ahead.taken && ahead.path == path && ahead.entryPoint == entryPoint &&
            ahead.profile == profile) {
            return &ahead;
        }
    }
    return nullptr;
}
} // namespace

void WaitForShaderPrecompile() {
    // Only a failure shows a box, and the program ends after it: the worker is ended rather
    // than waited for. The sanitizer build's worker compiles in the process and cannot be
    // ended; it is waited for as the stage would.
#ifdef VELMORA_SANITIZED
    JoinPrecompile(nullptr);
#else
    StopPrecompile();
#endif
}

void PrecompileShaderFiles(const ShaderCompileRequest* requests, size_t count) {
    if (Precompile.worker.running || Precompile.abandoned || !Precompile.results->empty()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(Precompile.child.lock);
        Precompile.child.stopped = false; // a worker ended before may have left it set
    }
    for (size_t i = 0; i < count; ++i) {
        PrecompiledShader ahead;
        ahead.path = requests[i].path;
        ahead.entryPoint = requests[i].entryPoint;
        ahead.profile = requests[i].profile;
        Precompile.results->push_back(std::move(ahead));
    }
    StartBoundedThread(Precompile.worker, RunPrecompile, nullptr, CompileStackBytes);
}

Status CompileShaderFromFile(const wchar_t* path, const char* entryPoint, const char* profile,
                             CompiledShader** code) {
    *code = nullptr;
    ShaderStage stage = ShaderStage::Vertex;
    if (!ProfileStage(profile, &stage)) {
        return StatusInvalidArgument;
    }
    // The worker's reading and compilation, once, when it made one for this request.
    Status waited = StatusOk;
    if (PrecompiledShader* ahead = FindPrecompiled(path, entryPoint, profile, &waited)) {
        ahead->taken = true;
        if (ahead->readStatus < 0) {
            return ahead->readStatus;
        }
        *code = ahead->code;
        ahead->code = nullptr;
        return ahead->status;
    }
    if (waited < 0) {
        return waited;
    }
    std::string source;
    if (const Status read = ReadSourceFile(path, &source); read < 0) {
        return read;
    }
    return CompileBounded(source, path, stage, entryPoint, code);
}

bool ReleaseShaderCompiler() {
    // The worker's child is ended when start-up ended before the stage took its results. A
    // thread left running keeps its results and the compiler.
    if (!StopPrecompile() || CompileLeftRunning) {
        return false;
    }
    for (PrecompiledShader& ahead : *Precompile.results) {
        ReleaseCompiledShader(ahead.code);
    }
    Precompile.results->clear();
    Precompile.results->shrink_to_fit();
    if (Compiler != nullptr) {
        shaderc_compiler_release(Compiler);
        Compiler = nullptr;
    }
    WarmedUp = false;
    ReturnFreedMemory();
    return true;
}

void ReleaseCompiledShader(CompiledShader* code) {
    delete code;
}

Status CreateVertexShader(GpuDevice*, const CompiledShader* code, VertexShader** shader) {
    *shader = nullptr;
    if (code == nullptr || code->stage != ShaderStage::Vertex) {
        return StatusInvalidArgument;
    }
    GLuint program = 0;
    if (const Status status = CreateStageProgram(*code, GL_VERTEX_SHADER, &program); status < 0) {
        return status;
    }
    *shader = new VertexShader{program};
    return StatusOk;
}

Status CreatePixelShader(GpuDevice*, const CompiledShader* code, PixelShader** shader) {
    *shader = nullptr;
    if (code == nullptr || code->stage != ShaderStage::Pixel) {
        return StatusInvalidArgument;
    }
    GLuint program = 0;
    if (const Status status = CreateStageProgram(*code, GL_FRAGMENT_SHADER, &program); status < 0) {
        return status;
    }
    *shader = new PixelShader{program};
    return StatusOk;
}

Status CreateInputLayout(GpuDevice*, const InputElementDesc* elements, size_t count,
                         const CompiledShader* vertexCode, InputLayout** layout) {
    *layout = nullptr;
    if (vertexCode == nullptr || vertexCode->stage != ShaderStage::Vertex ||
        count > MaxVertexAttributes) {
        return StatusInvalidArgument;
    }
    GLuint offsets[MaxVertexAttributes];
    GLuint next = 0;
    for (size_t i = 0; i < count; ++i) {
        offsets[i] = elements[i].byteOffset == AppendAlignedElement ? next : elements[i].byteOffset;
        next = offsets[i] + FormatBytes(elements[i].format);
    }

    CrossCompiler cross;
    if (!OpenCrossCompiler(*vertexCode, &cross)) {
        return StatusFail;
    }
    const spvc_reflected_resource* inputs = nullptr;
    size_t inputCount = 0;
    if (spvc_resources_get_resource_list_for_type(cross.resources, SPVC_RESOURCE_TYPE_STAGE_INPUT,
                                                  &inputs, &inputCount) != SPVC_SUCCESS ||
        inputCount > MaxVertexAttributes) {
        return StatusInvalidArgument;
    }
    InputLayout built{};
    for (size_t i = 0; i < inputCount; ++i) {
        const char* semantic = spvc_compiler_get_decoration_string(cross.compiler, inputs[i].id,
                                                                   UserSemanticDecoration);
        if (semantic == nullptr || *semantic == '\0') {
            return StatusInvalidArgument;
        }
        std::string name;
        uint32_t index = 0;
        SplitSemantic(semantic, &name, &index);
        size_t element = 0;
        while (element < count && !(SameSemanticName(name, elements[element].semanticName) &&
                                    elements[element].semanticIndex == index)) {
            ++element;
        }
        if (element == count) {
            return StatusInvalidArgument; // the layout lacks a semantic the shader reads
        }
        // Float formats feed float vectors only (any width: missing parts read as 0, 0, 1).
        const spvc_type type = spvc_compiler_get_type_handle(cross.compiler, inputs[i].type_id);
        if (spvc_type_get_basetype(type) != SPVC_BASETYPE_FP32 ||
            spvc_type_get_columns(type) != 1 || spvc_type_get_num_array_dimensions(type) != 0) {
            return StatusInvalidArgument;
        }
        const unsigned location =
            spvc_compiler_get_decoration(cross.compiler, inputs[i].id, SpvDecorationLocation);
        if (location >= MaxVertexAttributes) {
            return StatusInvalidArgument;
        }
        built.attributes[built.count++] = {location, FormatComponents(elements[element].format),
                                           offsets[element]};
    }
    *layout = new InputLayout(built);
    return StatusOk;
}

void ReleaseVertexShader(VertexShader* shader) {
    if (shader != nullptr) {
        ReleaseProgram(shader->program);
        delete shader;
    }
}

void ReleasePixelShader(PixelShader* shader) {
    if (shader != nullptr) {
        ReleaseProgram(shader->program);
        delete shader;
    }
}

void ReleaseInputLayout(InputLayout* layout) {
    delete layout;
}

void SetVertexShader(GpuContext*, VertexShader* shader) {
    UseStage(GL_VERTEX_SHADER_BIT, shader != nullptr ? shader->program : 0);
}

void SetPixelShader(GpuContext*, PixelShader* shader) {
    UseStage(GL_FRAGMENT_SHADER_BIT, shader != nullptr ? shader->program : 0);
}

void SetGeometryShader(GpuContext*, GeometryShader* shader) {
    UseStage(GL_GEOMETRY_SHADER_BIT, shader != nullptr ? shader->program : 0);
}

void SetHullShader(GpuContext*, HullShader* shader) {
    UseStage(GL_TESS_CONTROL_SHADER_BIT, shader != nullptr ? shader->program : 0);
}

void SetComputeShader(GpuContext*, ComputeShader* shader) {
    // Compute work is dispatched outside the draw pipeline; the stage is cleared all the same.
    UseStage(GL_COMPUTE_SHADER_BIT, shader != nullptr ? shader->program : 0);
}

void SetDomainShader(GpuContext*, DomainShader* shader) {
    UseStage(GL_TESS_EVALUATION_SHADER_BIT, shader != nullptr ? shader->program : 0);
}

void SetInputLayout(GpuContext*, InputLayout* layout) {
    const GLuint vertexArray = SharedVertexArray();
    if (vertexArray == 0) {
        return;
    }
    // Text drawing binds a vertex array of its own; the shared one is the input assembler.
    glBindVertexArray(vertexArray);
    bool used[MaxVertexAttributes] = {};
    if (layout != nullptr) {
        for (GLuint i = 0; i < layout->count; ++i) {
            const LayoutAttribute& attribute = layout->attributes[i];
            glVertexArrayAttribFormat(vertexArray, attribute.location, attribute.components,
                                      GL_FLOAT, GL_FALSE, attribute.byteOffset);
            glVertexArrayAttribBinding(vertexArray, attribute.location, 0);
            glEnableVertexArrayAttrib(vertexArray, attribute.location);
            used[attribute.location] = true;
        }
    }
    for (GLuint location = 0; location < MaxVertexAttributes; ++location) {
        if (!used[location]) {
            glDisableVertexArrayAttrib(vertexArray, location);
        }
    }
}
