/* The entry table of the documents modules: plain C, so that the command-line tool can load
 * them with dlopen() only when asked for: libtrimelan-documents.so for spreadsheets (libzip,
 * libxlsxwriter) and libtrimelan-print.so for PDF (Qt). A module leaves the calls it does not
 * offer NULL.
 *
 * Texts are UTF-8 with their sizes. What a call returns lives until release() of its result;
 * what it is given is only read during the call. */
#ifndef TRIMELAN_DOCUMENTS_MODULE_ABI_H
#define TRIMELAN_DOCUMENTS_MODULE_ABI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a structure below changes; the tool refuses a module of another number. */
#define TRIMELAN_DOCUMENTS_ABI 4
#define TRIMELAN_DOCUMENTS_ENTRY "trimelan_documents_entry"

enum trimelan_cell_kind {
    TRIMELAN_CELL_EMPTY,
    TRIMELAN_CELL_TEXT,
    TRIMELAN_CELL_NUMBER,
    TRIMELAN_CELL_DATE
};
enum trimelan_sheet_format {
    TRIMELAN_FORMAT_XLSX,
    TRIMELAN_FORMAT_ODS,
    TRIMELAN_FORMAT_CSV,
    TRIMELAN_FORMAT_XLS
};
enum trimelan_csv_encoding { TRIMELAN_CSV_CP1251, TRIMELAN_CSV_UTF8_BOM };

struct trimelan_text {
    const char* data;
    size_t size;
};

struct trimelan_cell {
    int kind;
    double number;
    struct trimelan_text text;
    struct trimelan_text number_format;
};

struct trimelan_row {
    const struct trimelan_cell* cells;
    size_t count;
};

struct trimelan_sheet {
    struct trimelan_text name;
    const struct trimelan_row* rows;
    size_t count;
};

struct trimelan_print_job {
    struct trimelan_text title;
    struct trimelan_text stamp;
    const struct trimelan_text* lines;
    size_t count;
    size_t heading_lines;
};

/* Lines that are not held in memory: each() hands every line, from the first, to line() (which
 * returns 0 to go on), each time it is called; it returns 0 when every line was handed over or
 * line() stopped, nonzero when the lines could not be read. */
struct trimelan_line_source {
    void* context;
    int (*each)(void* context, int (*line)(void* sink, struct trimelan_text text), void* sink);
};

struct trimelan_print_stream {
    struct trimelan_text title;
    struct trimelan_text stamp;
    struct trimelan_line_source lines;
    size_t heading_lines;
};

/* A cell an edit sets (an empty cell clears it). */
struct trimelan_cell_change {
    size_t column;
    struct trimelan_cell cell;
};

/* The caller's side of an edit of a sheet's rows in two passes: look() sees each row that holds
 * a cell, looked() is told the columns in use and tells how many the edit may change, edit()
 * gives each row's changes (by column, valid until its next call). A nonzero return ends the
 * edit; nothing is then written. */
struct trimelan_row_editor {
    void* context;
    int (*look)(void* context, size_t row, const struct trimelan_row* cells);
    int (*looked)(void* context, size_t column_count, struct trimelan_text sheet_name,
                  size_t* edit_columns);
    int (*edit)(void* context, size_t row, const struct trimelan_row* cells,
                const struct trimelan_cell_change** changes, size_t* count);
};

/* The file, the sheet, the cell and the reason of a failure. */
struct trimelan_error {
    struct trimelan_text file;
    struct trimelan_text sheet;
    struct trimelan_text cell;
    struct trimelan_text reason;
};

struct trimelan_result;

struct trimelan_documents {
    unsigned abi;
    struct trimelan_result* (*read_sheet)(const char* path, int format);
    struct trimelan_result* (*write_sheet)(const char* path, int format, int csv_encoding,
                                           const struct trimelan_sheet* sheet);
    struct trimelan_result* (*write_pdf)(const char* path, const struct trimelan_print_job* job);
    /* NULL when the call succeeded. */
    const struct trimelan_error* (*error)(const struct trimelan_result* result);
    /* The sheet that read_sheet read; NULL after a failure or for a write. */
    const struct trimelan_sheet* (*sheet)(const struct trimelan_result* result);
    void (*release)(struct trimelan_result* result);
    /* write_pdf for lines read twice from their source, one page held at a time. */
    struct trimelan_result* (*write_pdf_stream)(const char* path,
                                                const struct trimelan_print_stream* job);
    /* The first sheet of `source` edited by `editor` and written into `target` (NULL: only the
     * passes are made): a workbook into its own format is kept whole but for the changed
     * cells, any other pair converted. */
    struct trimelan_result* (*edit_sheet)(const char* source, int source_format, const char* target,
                                          int target_format, int csv_encoding,
                                          const struct trimelan_row_editor* editor);
};

typedef const struct trimelan_documents* (*trimelan_documents_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
