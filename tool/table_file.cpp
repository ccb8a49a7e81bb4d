// The type of --table declared in table_file.h.
#include "table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>
#include <variant>

namespace bitnames::tool {

namespace {

// What a file's first read asks for at least: a whole RFC's module fits.
constexpr std::size_t first_read = std::size_t{64} * 1024;

// An open file, closed when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The bytes of the file at path, or the errno of the call that could not
// have them.
std::variant<std::string, int> read_whole(const char *path) {
    const Descriptor file(open(path, O_RDONLY));
    if (file.fd() < 0) return errno;
    // Room for the whole of a regular file, and one byte to find its end, so
    // that it is read without growing.
    std::size_t room = first_read;
    struct stat info = {};
    if (fstat(file.fd(), &info) == 0 && S_ISREG(info.st_mode)) {
        room = std::max(room, static_cast<std::size_t>(info.st_size) + 1);
    }
    std::string bytes;
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (bytes.size() > bytes.max_size() / 2) throw std::bad_alloc();
            bytes.resize(bytes.empty() ? room : 2 * bytes.size());
        }
        const ssize_t got = ::read(file.fd(), bytes.data() + used, bytes.size() - used);
        if (got > 0) {
            used += static_cast<std::size_t>(got);
        } else if (got == 0) {
            bytes.resize(used);
            return bytes;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

}  // namespace

const bitnames_type *TableFile::read(Report &report, const char *argument) {
    const char *path = argument;
    std::optional<std::string_view> name;
    const char *colon = std::strrchr(argument, ':');
    struct stat status = {};
    if (colon != nullptr && stat(argument, &status) != 0) {
        name = colon + 1;
        if (name->empty()) {
            report.say(Where{.word = argument}, Status::bad_input,
                       "no type name after the last ':'");
            return nullptr;
        }
        try {
            path_.assign(argument, colon);
        } catch (const std::bad_alloc &) {
            report.no_memory();
            return nullptr;
        }
        path = path_.c_str();
    }
    const Where file{.file = path};
    try {
        const auto text = read_whole(path);
        if (const int *error = std::get_if<int>(&text)) {
            report.file_failed(file, *error);
            return nullptr;
        }
        auto reading = asn1::read_bit_table(std::get<std::string>(text), name);
        if (!reading) {
            const asn1::Fault &fault = reading.problem();
            if (fault.problem.why == Failure::no_memory) {
                report.no_memory(file);
                return nullptr;
            }
            Where at = file;
            if (fault.at) {
                at.line = fault.at->line;
                at.column = fault.at->column;
            }
            report.say(at, Status::bad_input, fault.problem.message());
            return nullptr;
        }
        table_ = std::move(*reading);
    } catch (const std::bad_alloc &) {
        report.no_memory(file);
        return nullptr;
    }
    type_ = bitnames_type{
        .name = table_->name(),
        .title = table_->name(),
        .source = path,
        .printing = table_->c_entries(),
        .lookup = table_->c_entries(),
        .min_bits = table_->min_bits(),
    };
    return &type_;
}

}  // namespace bitnames::tool
