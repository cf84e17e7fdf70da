// A workbook's zip package as libzip reads it: zip64 packages too, a part streamed in blocks,
// so that no part is held whole unless it is small.
//
// What a damaged or hostile package can cost is bounded by the work it asks for, not by the
// sizes it declares: a part that unpacks to more than kMaxRatio times its packed size (beyond
// the first kRatioFreeBytes), or a package whose reads together unpack to more than
// kMaxWorkBytes, is refused. The files the program writes stay far inside both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

namespace trimelan::documents {

class ZipPackage {
public:
    static constexpr std::uint64_t kMaxRatio = 400;
    static constexpr std::uint64_t kRatioFreeBytes = std::uint64_t{64} << 20;
    static constexpr std::uint64_t kMaxWorkBytes = std::uint64_t{8} << 30;

    // The package of a file, or of bytes that outlive it; nullptr when it is not a zip
    // package at all.
    static std::unique_ptr<ZipPackage> OpenFile(int fd);
    static std::unique_ptr<ZipPackage> OpenBytes(std::string_view bytes);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The index of a part by its name.
    std::optional<std::uint64_t> find(std::string_view name) const;
    // True when the part's bytes are encrypted (the workbook has a password).
    bool encrypted(std::uint64_t index) const;

    // A part's unpacked bytes, a block at a time.
    class PartStream {
    public:
        PartStream(ZipPackage& package, std::uint64_t index);
        ~PartStream();
        PartStream(const PartStream&) = delete;
        PartStream& operator=(const PartStream&) = delete;
        // The next block into `block` (empty at the part's end); the reason when it cannot be
        // read.
        std::optional<std::string> next(std::string_view& block);

    private:
        ZipPackage& m_package;
        std::uint64_t m_index;
        struct zip_file* m_file = nullptr;
        std::uint64_t m_packed = 0;
        std::uint64_t m_unpacked = 0;
        std::string m_buffer;
        std::optional<std::string> m_failure;
    };

    // Hands the part's unpacked bytes to `block` in blocks; the reason (UTF-8) when it cannot
    // be read whole, or when `block` returned false.
    std::optional<std::string> read(std::uint64_t index,
                                    const std::function<bool(std::string_view block)>& block);
    // A small part whole (at most maxBytes); the reason when it cannot be read.
    std::optional<std::string> readWhole(std::uint64_t index, std::size_t maxBytes,
                                         std::string& bytes);

    zip* archive() const { return m_archive; }

private:
    explicit ZipPackage(zip* archive) : m_archive(archive) {}

    zip* m_archive;
    std::uint64_t m_work = 0;
};

}  // namespace trimelan::documents
