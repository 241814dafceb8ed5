// Writes one drawing as DWG: reads the DXF file that Solvane's own DXF
// writer made with acad-ts (@node-projects/acad-ts) and writes it as a DWG
// drawing of the 2013 form (AC1027). Solvane's DWG export runs it as a
// separate process, the way its DWG import runs dwg2dxf.mjs.
//
//     node dxf2dwg.mjs drawing.dxf drawing.dwg
//
// The DWG file must exist (the caller makes it, empty, beside its target);
// it is overwritten with the drawing, and left as it was when anything
// fails. Strings are read in the code page the DXF header names
// ($DWGCODEPAGE), which is how our writer writes them.
//
// Exit status: 0 the DWG was written; 2 the writer refused the drawing or
// the file could not be written (the cause, one line, on standard error);
// 3 the writer could not be loaded; 4 the command line is wrong.

import { readFileSync, writeFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { mendAcadTs } from './acad-ts-fixes.mjs';

// Standard error carries our one line of cause: anything the library
// prints is dropped, so that its chatter never stands in for the cause.
const quiet = () => {};
console.log = quiet;
console.info = quiet;
console.warn = quiet;
console.debug = quiet;
console.error = quiet;

const EXIT_REFUSED = 2;
const EXIT_NO_WRITER = 3;
const EXIT_USAGE = 4;

function fail(status, message) {
  process.stderr.write(String(message).replace(/[\r\n]+/g, ' ') + '\n');
  process.exitCode = status;
}

function reason(error) {
  return error?.message ?? String(error);
}

// ---- what the writer's DXF reader takes in the older form

// Our writer writes the DXF of AutoCAD R10 (AC1006): tables without the
// subclass markers of later versions, polylines with their vertices. The
// reader takes polylines of that kind only from files that say R11/R12
// (AC1009), and loses the first entry of a table whose header has no
// subclass marker. Both are made plain here, before the reader sees the
// file: the version is named as AC1009 (the same form, R12 added only what
// the file does not use), and each table header gets its marker. Only the
// header and the tables are looked at; the rest is handed on as it is.
const OLD_VERSIONS = new Set(['AC1002', 'AC1003', 'AC1004', 'AC1006']);

function normalise(bytes) {
  const pieces = [];
  let copiedTo = 0;
  let at = 0;
  // One line: [start, end) without its line end, and where the next begins.
  const line = () => {
    if (at >= bytes.length) return null;
    const start = at;
    let end = bytes.indexOf(0x0a, start);
    const next = end < 0 ? bytes.length : end + 1;
    if (end < 0) end = bytes.length;
    if (end > start && bytes[end - 1] === 0x0d) end -= 1;
    at = next;
    return { start, end, next };
  };
  const text = (l) => bytes.toString('latin1', l.start, l.end).trim();
  let section = '';
  let afterSection = false;
  let afterTable = false;
  let afterVersion = false;
  for (;;) {
    const codeLine = line();
    const valueLine = line();
    if (!codeLine || !valueLine) break;
    const code = Number.parseInt(text(codeLine), 10);
    const value = text(valueLine);
    if (code === 0 && value === 'SECTION') {
      afterSection = true;
      continue;
    }
    if (afterSection && code === 2) {
      section = value;
      afterSection = false;
      if (section !== 'HEADER' && section !== 'TABLES') break;
      continue;
    }
    afterSection = false;
    if (section === 'HEADER') {
      if (code === 9) {
        afterVersion = value === '$ACADVER';
      } else if (afterVersion && code === 1) {
        afterVersion = false;
        if (OLD_VERSIONS.has(value)) {
          pieces.push(bytes.subarray(copiedTo, valueLine.start), Buffer.from('AC1009', 'latin1'));
          copiedTo = valueLine.end;
        }
      }
    } else if (section === 'TABLES') {
      if (code === 0) {
        afterTable = value === 'TABLE';
      } else if (afterTable && code === 2) {
        afterTable = false;
        // The marker goes in after the table's name unless one follows.
        const save = at;
        const next = line();
        at = save;
        if (!next || Number.parseInt(text(next), 10) !== 100) {
          pieces.push(bytes.subarray(copiedTo, valueLine.next), Buffer.from('100\r\nAcDbSymbolTable\r\n', 'latin1'));
          copiedTo = valueLine.next;
        }
      } else {
        afterTable = false;
      }
    }
  }
  if (pieces.length === 0) return bytes;
  pieces.push(bytes.subarray(copiedTo));
  return Buffer.concat(pieces);
}

// ---- what the DWG must hold that a DXF of the older form leaves out

// The standard entries (line types ByLayer, ByBlock and Continuous, layer
// 0, text and dimension style Standard, the model and paper space blocks),
// and a header whose current layer, line type, text style and dimension
// style are entries of the tables: the writer looks each of them up.
function completeTables(doc) {
  for (const table of [doc.lineTypes, doc.layers, doc.blockRecords, doc.textStyles, doc.dimensionStyles, doc.appIds,
    doc.vPorts]) {
    table?.createDefaultEntries?.();
  }
  const h = doc.header;
  const keep = (table, current, fallback, set) => {
    let name;
    try {
      name = current();
    } catch {
      name = undefined;
    }
    if (typeof name !== 'string' || !table.contains(name)) set(fallback);
  };
  keep(doc.layers, () => h.currentLayerName, '0', (n) => { h.currentLayerName = n; });
  keep(doc.lineTypes, () => h.currentLineTypeName, 'ByLayer', (n) => { h.currentLineTypeName = n; });
  keep(doc.textStyles, () => h.currentTextStyleName, 'Standard', (n) => { h.currentTextStyleName = n; });
  keep(doc.dimensionStyles, () => h.currentDimensionStyleName, 'Standard', (n) => { h.currentDimensionStyleName = n; });
}

// ---- what the reader leaves out of the document

// The vertices of a polyline read from a DXF of the older form, and the
// marker that ends them, belong to the polyline but not to the document: the
// writer would write them without handles, and the polyline would come back
// without vertices. They are given to the document here.
function adoptPolylineVertices(doc) {
  if (typeof doc._addCadObject !== 'function') return;
  const adopt = (item) => {
    if (item && item.document == null) doc._addCadObject(item);
  };
  for (const record of doc.blockRecords ?? []) {
    for (const entity of record.entities ?? []) {
      const vertices = entity.vertices;
      if (!Array.isArray(vertices)) continue;
      for (const vertex of vertices) adopt(vertex);
      adopt(vertices.seqend);
    }
  }
}

// ---- main

async function main() {
  if (process.argv.length !== 4 || !process.argv[2] || !process.argv[3]) {
    fail(EXIT_USAGE, 'usage: node dxf2dwg.mjs drawing.dxf drawing.dwg');
    return;
  }
  const [input, output] = process.argv.slice(2);

  let acad;
  let version;
  try {
    acad = await import('@node-projects/acad-ts');
    const here = dirname(fileURLToPath(import.meta.url));
    version = JSON.parse(readFileSync(join(here, 'node_modules', '@node-projects', 'acad-ts', 'package.json'), 'utf8'))
      .version;
  } catch (error) {
    fail(EXIT_NO_WRITER, `the DWG writer @node-projects/acad-ts is not installed: ${reason(error)}`);
    return;
  }
  mendAcadTs(acad, version);
  const { DxfReader, DwgWriter, ACadVersion, DwgOutputBufferTooSmallError } = acad;

  let bytes;
  try {
    if (!statSync(output).isFile()) throw Object.assign(new Error('not a file'), { code: 'ENOTFILE' });
    bytes = normalise(readFileSync(input));
  } catch (error) {
    fail(EXIT_REFUSED, `cannot read the file: ${error?.code ?? reason(error)}`);
    return;
  }

  let doc;
  try {
    doc = DxfReader.readFromStream(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), null);
    completeTables(doc);
    adoptPolylineVertices(doc);
    doc.header.version = ACadVersion.AC1027;
  } catch (error) {
    fail(EXIT_REFUSED, `the DWG writer could not read the drawing: ${reason(error)}`);
    return;
  }

  let dwg;
  try {
    // A DWG holds less than the DXF it is made from: room for the DXF's
    // size is room enough, short of a drawing the writer must be asked
    // again for with more.
    let capacity = Math.max(1 << 20, bytes.length + (1 << 20));
    bytes = null;
    for (;;) {
      const stream = new Uint8Array(capacity);
      try {
        const written = DwgWriter.writeToStream(stream, doc, null, null);
        dwg = stream.subarray(0, written);
        break;
      } catch (error) {
        if (!(error instanceof DwgOutputBufferTooSmallError)) throw error;
        capacity = Math.max(capacity * 2, (error.requiredLength ?? 0) * 2);
      }
    }
  } catch (error) {
    fail(EXIT_REFUSED, `the DWG writer failed on the drawing: ${reason(error)}`);
    return;
  }

  try {
    writeFileSync(output, dwg);
  } catch (error) {
    fail(EXIT_REFUSED, `cannot write the file: ${error?.code ?? reason(error)}`);
  }
}

main().catch((error) => fail(EXIT_REFUSED, `the DWG writer failed: ${reason(error)}`));
