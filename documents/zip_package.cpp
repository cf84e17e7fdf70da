/*
 * Opens a zip archive with libzip and unpacks its parts in blocks of at most 1 MB. OpenFile and
 * OpenBytes each make a source and give it to openSource, which settles who owns it. Both read and
 * readWhole go through PartStream, whose next() checks after each block the part's own ratio and
 * m_work, the total that the package's streams share. A stream uses the package's archive and must
 * be gone before the package is.
 */
#include "documents/zip_package.h"

#include <zip.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace trimelan::documents {

namespace {

constexpr std::string_view kDamaged = "файл повреждён";
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

// The archive over a source, which it then owns; nullptr (the source freed) when the bytes are
// not a zip package.
zip_t* openSource(zip_source_t* source) {
    // OpenBytes relies on this test: it passes its source on unchecked.
    if (!source)
        return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        // libzip takes the source over only when the open succeeds; after a failure it is still
        // ours to free.
        zip_source_free(source);
        return nullptr;
    }
    return archive;
}

}  // namespace

std::unique_ptr<ZipPackage> ZipPackage::OpenFile(int fd) {
    // The source closes its FILE, and the descriptor with it, so it gets a duplicate and the
    // caller's fd stays open. Both share one file position, so reading here moves the caller's
    // too.
    const int own = ::dup(fd);
    if (own < 0)
        return nullptr;
    std::FILE* file = ::fdopen(own, "rb");
    if (!file) {
        ::close(own);
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 take the file to its end. From here the source owns the FILE, which is
    // closed by hand only when no source was made.
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
    zip_error_fini(&error);
    if (!source) {
        std::fclose(file);
        return nullptr;
    }
    zip_t* archive = openSource(source);
    return archive ? std::unique_ptr<ZipPackage>(new ZipPackage(archive)) : nullptr;
}

std::unique_ptr<ZipPackage> ZipPackage::OpenBytes(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the bytes; it reads them in place.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    zip_t* archive = openSource(source);
    return archive ? std::unique_ptr<ZipPackage>(new ZipPackage(archive)) : nullptr;
}

ZipPackage::~ZipPackage() {
    zip_discard(m_archive);
}

std::optional<std::uint64_t> ZipPackage::find(std::string_view name) const {
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    // Names are compared as the raw stored bytes, case included; of duplicate names the first
    // wins.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(m_archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (entry && entry == name)
            return static_cast<std::uint64_t>(i);
    }
    return std::nullopt;
}

bool ZipPackage::encrypted(std::uint64_t index) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    return zip_stat_index(m_archive, index, 0, &stat) == 0 &&
           (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
}

ZipPackage::PartStream::PartStream(ZipPackage& package, std::uint64_t index)
    : m_package(package), m_index(index) {
    // Asked before opening, so that a protected part gives the password reason and not the general
    // one. The constructor does not throw these failures: the first next() returns them.
    if (package.encrypted(index)) {
        m_failure = "файл защищён паролем; сохраните его без пароля";
        return;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(package.m_archive, index, 0, &stat) != 0 ||
        !(m_file = zip_fopen_index(package.m_archive, index, 0))) {
        m_failure = std::string(kDamaged);
        return;
    }
    // With no packed size known this is 0, and the part is refused as soon as it passes
    // kRatioFreeBytes.
    m_packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
    m_buffer.resize(kBlockBytes);
}

ZipPackage::PartStream::~PartStream() {
    if (m_file)
        zip_fclose(m_file);
}

std::optional<std::string> ZipPackage::PartStream::next(std::string_view& block) {
    block = {};
    if (m_failure)
        return m_failure;
    const zip_int64_t got = zip_fread(m_file, m_buffer.data(), m_buffer.size());
    if (got < 0)
        m_failure = std::string(kDamaged);
    // A read error is -1 and must count as 0 here, not wrap to a huge unsigned size.
    const auto size = static_cast<std::uint64_t>(std::max<zip_int64_t>(got, 0));
    m_unpacked += size;
    m_package.m_work += size;
    // A part packed to 1,000,000 bytes is refused from 400,000,400 unpacked bytes on. Dividing
    // avoids the overflow that multiplying a huge packed size could cause.
    if (m_unpacked > kRatioFreeBytes && m_unpacked / kMaxRatio > m_packed)
        m_failure = std::string(kDamaged) + ": часть книги сжата в " + std::to_string(kMaxRatio) +
                    " раз и больше";
    else if (m_package.m_work > kMaxWorkBytes)
        m_failure = std::string("в книге больше 8 ГБ данных");
    if (m_failure)
        return m_failure;
    // The view points into m_buffer, so it holds only until the following next().
    block = std::string_view(m_buffer.data(), static_cast<std::size_t>(size));
    return std::nullopt;
}

std::optional<std::string> ZipPackage::read(
    std::uint64_t index, const std::function<bool(std::string_view block)>& block) {
    PartStream stream(*this, index);
    while (true) {
        std::string_view bytes;
        if (std::optional<std::string> failure = stream.next(bytes))
            return failure;
        if (bytes.empty())
            return std::nullopt;
        // An empty reason means that the callback stopped the reading, which differs from nullopt,
        // the part's normal end.
        if (!block(bytes))
            return std::string();
    }
}

std::optional<std::string> ZipPackage::readWhole(std::uint64_t index, std::size_t maxBytes,
                                                 std::string& bytes) {
    bytes.clear();
    bool tooLarge = false;
    std::optional<std::string> failure = read(index, [&](std::string_view block) {
        // Checked before appending, so bytes never grows past maxBytes; a part of exactly maxBytes
        // is accepted.
        tooLarge = bytes.size() + block.size() > maxBytes;
        if (!tooLarge)
            bytes += block;
        return !tooLarge;
    });
    // Tested first, because read then returns just the empty reason of a stopped callback.
    if (tooLarge)
        return "часть книги «" + std::string(zip_get_name(m_archive, index, ZIP_FL_ENC_RAW)) +
               "» больше " + std::to_string(maxBytes >> 20) + " МБ";
    return failure;
}

}  // namespace trimelan::documents
