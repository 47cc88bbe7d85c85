/*
 * Encodes a QImage into a JPEG file and decodes one back through libjpeg's stdio source and
 * destination. The public write and read open and close the file themselves. compress and
 * decompress install an error manager whose exit handler longjmps back into them with libjpeg's
 * message code, so a failure returns a nonzero code instead of ending the process.
 */
#include "platform/jpegwriter.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace JpegCodec {

namespace {

// The jpeg_error_mgr must stay the first member: libjpeg hands back only cinfo->err, and errorExit
// casts that pointer to the whole struct to reach jump and code.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int code;
};

// libjpeg's default error_exit ends the process; jump back to the caller with the message code instead.
void errorExit(j_common_ptr cinfo)
{
    ErrorManager *mgr = reinterpret_cast<ErrorManager *>(cinfo->err);
    mgr->code = mgr->base.msg_code;
    std::longjmp(mgr->jump, 1);
}

// Drops the warnings libjpeg would otherwise print.
void quietMessage(j_common_ptr) {}

QString jpegError(int code)
{
    return QString::asprintf("JPEG error #%d", code);
}

// Only plain data lives in the frames between setjmp and longjmp.
int compress(std::FILE *out, const uchar *pixels, int width, int height, int stride, int quality)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = errorExit;
    err.base.output_message = quietMessage;
    err.code = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        // A message code of 0 still becomes -1, because callers read 0 as success.
        return err.code ? err.code : -1;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the fields above must be set before it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + std::size_t(cinfo.next_scanline) * std::size_t(stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

struct Decoded
{
    int width = 0;
    int height = 0;
    int components = 0;
    uchar *pixels = nullptr; // malloc'd, freed by the caller
};

int decompress(std::FILE *in, Decoded *out)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = errorExit;
    err.base.output_message = quietMessage;
    err.code = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.code ? err.code : -1;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, in);
    jpeg_read_header(&cinfo, TRUE);
    // One-component files decode to one byte per pixel; all others are asked for three-byte RGB.
    cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = int(cinfo.output_width);
    out->height = int(cinfo.output_height);
    out->components = cinfo.output_components;
    const std::size_t stride = std::size_t(out->width) * std::size_t(out->components);
    out->pixels = static_cast<uchar *>(std::malloc(stride * std::size_t(out->height)));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->pixels + std::size_t(cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 0;
}

} // namespace

bool write(const QImage &image, const QString &path, int quality, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("没有可写入的图像");
        return false;
    }
    // RGB888 gives the three bytes per pixel that compress declares with input_components 3 and
    // JCS_RGB.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::FILE *out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out) {
        if (error)
            *error = QStringLiteral("无法写入文件“%1”").arg(path);
        return false;
    }
    // The stride is bytesPerLine, not width times 3, because QImage pads each row to 4 bytes: 5
    // pixels take 15 bytes in a 16-byte row.
    const int code = compress(out, rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()),
                              qBound(1, quality, 100));
    // fclose is checked even after a clean compress, since buffered bytes reach the file only
    // then. A JPEG code takes precedence in the message.
    const bool closed = std::fclose(out) == 0;
    if (code != 0 || !closed) {
        if (error)
            *error = code != 0 ? jpegError(code) : QStringLiteral("无法写入文件“%1”").arg(path);
        return false;
    }
    return true;
}

QImage read(const QString &path, QString *error)
{
    std::FILE *in = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!in) {
        if (error)
            *error = QStringLiteral("无法打开文件“%1”").arg(path);
        return {};
    }
    Decoded d;
    const int code = decompress(in, &d);
    std::fclose(in);
    if (code != 0) {
        // The failure may come after decompress allocated the buffer. free does nothing when it
        // did not.
        std::free(d.pixels);
        if (error)
            *error = jpegError(code);
        return {};
    }
    QImage image(d.width, d.height, d.components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int stride = d.width * d.components;
    // Rows are copied one at a time because the decoded buffer is packed while QImage rows are
    // padded, e.g. 3 RGB pixels are 9 bytes there and 12 here.
    for (int y = 0; y < d.height; ++y)
        std::memcpy(image.scanLine(y), d.pixels + std::size_t(y) * std::size_t(stride), std::size_t(stride));
    std::free(d.pixels);
    return image;
}

} // namespace JpegCodec
