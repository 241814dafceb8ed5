// Writes one drawing as DWG: reads the DXF file that Solvane's own DXF
// writer made with acad-ts (@node-projects/acad-ts) and writes it as a DWG
// drawing of the 2013 form (AC1027). Then it reads the DWG it wrote back
// with the DWG import's own reader (dwg2dxf.mjs, LibreDWG) in the same
// process, and hands what that reads over on standard output as the import
// would get it, DXF text. Solvane's DWG export runs it as a separate
// process, the way its DWG import runs dwg2dxf.mjs: one start of Node.js
// and of each library per export. The reader is started first, so that its
// WebAssembly compiles while the writer works.
//
//     node dxf2dwg.mjs drawing.dxf drawing.dwg > read-back.dxf
//
// The DWG file must exist (the caller makes it, empty, beside its target);
// it is overwritten with the drawing, and left as it was when anything
// fails. Strings are read in the code page the DXF header names
// ($DWGCODEPAGE), which is how our writer writes them.
//
// Exit status: 0 the DWG was written and read back (its DXF on standard
// output); 2 the writer refused the drawing or the file could not be
// written (the cause, one line, on standard error); 3 the writer could not
// be loaded; 4 the command line is wrong; 5 the DWG was written but does
// not read back (the reader's words on standard error); 6 the disk is full.

import { readFileSync, writeFileSync, statSync } from 'node:fs';
import { setFlagsFromString } from 'node:v8';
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
const EXIT_NOT_READ_BACK = 5;
const EXIT_DISK_FULL = 6;

const silence = () => {
  console.log = quiet;
  console.info = quiet;
  console.warn = quiet;
  console.debug = quiet;
  console.error = quiet;
};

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
// header and the tables are looked at, and the entities only when a layer
// has no name; the rest is handed on as it is.
const OLD_VERSIONS = new Set(['AC1002', 'AC1003', 'AC1004', 'AC1006']);

// The name a layer without one takes in the DWG, whose tables refuse an
// entry without a name: this, or with a number added, whichever no layer
// of the drawing has (names compare without case, as in a DWG).
const UNNAMED_LAYER = 'Unnamed';

// Reads the file's lines: one line is [start, end) without its line end.
function lines(bytes) {
  let at = 0;
  return {
    next() {
      if (at >= bytes.length) return null;
      const start = at;
      let end = bytes.indexOf(0x0a, start);
      const following = end < 0 ? bytes.length : end + 1;
      if (end < 0) end = bytes.length;
      if (end > start && bytes[end - 1] === 0x0d) end -= 1;
      at = following;
      return { start, end, next: following };
    },
    get at() { return at; },
    set at(value) { at = value; },
  };
}

const text = (bytes, l) => bytes.toString('latin1', l.start, l.end).trim();

// The names of the LAYER table's entries, as the file has them (bytes).
function layerNames(bytes) {
  const names = [];
  const read = lines(bytes);
  let section = '';
  let afterSection = false;
  let inLayer = false;
  for (;;) {
    const codeLine = read.next();
    const valueLine = read.next();
    if (!codeLine || !valueLine) break;
    const code = Number.parseInt(text(bytes, codeLine), 10);
    const value = text(bytes, valueLine);
    if (code === 0 && value === 'SECTION') {
      afterSection = true;
      continue;
    }
    if (afterSection && code === 2) {
      section = value;
      afterSection = false;
      if (section === 'BLOCKS' || section === 'ENTITIES') break;
      continue;
    }
    afterSection = false;
    if (section !== 'TABLES') continue;
    if (code === 0) inLayer = value === 'LAYER';
    else if (inLayer && code === 2) names.push(bytes.toString('latin1', valueLine.start, valueLine.end));
  }
  return names;
}

// The name for a layer without one that no layer of the drawing has.
function unnamedLayerName(names) {
  const taken = new Set(names.map((n) => n.toUpperCase()));
  for (let n = 1; ; n++) {
    const name = n === 1 ? UNNAMED_LAYER : `${UNNAMED_LAYER} ${n}`;
    if (!taken.has(name.toUpperCase())) return name;
  }
}

function normalise(bytes) {
  const pieces = [];
  let copiedTo = 0;
  const names = layerNames(bytes);
  // A layer without a name (the DXF keeps it) is named in every place the
  // file names it: the table, the current layer, and each entity on it.
  const unnamed = names.includes('') ? Buffer.from(unnamedLayerName(names), 'latin1') : null;
  const read = lines(bytes);
  const line = () => read.next();
  let section = '';
  let afterSection = false;
  let afterTable = false;
  let afterVersion = false;
  let inLayer = false;
  const replace = (valueLine, by) => {
    pieces.push(bytes.subarray(copiedTo, valueLine.start), by);
    copiedTo = valueLine.end;
  };
  for (;;) {
    const codeLine = line();
    const valueLine = line();
    if (!codeLine || !valueLine) break;
    const code = Number.parseInt(text(bytes, codeLine), 10);
    const value = text(bytes, valueLine);
    const empty = valueLine.end === valueLine.start;
    if (code === 0 && value === 'SECTION') {
      afterSection = true;
      continue;
    }
    if (afterSection && code === 2) {
      section = value;
      afterSection = false;
      if (section !== 'HEADER' && section !== 'TABLES' && !unnamed) break;
      continue;
    }
    afterSection = false;
    if (section === 'HEADER') {
      if (code === 9) {
        afterVersion = value === '$ACADVER';
      } else if (afterVersion && code === 1) {
        afterVersion = false;
        if (OLD_VERSIONS.has(value)) replace(valueLine, Buffer.from('AC1009', 'latin1'));
      } else if (code === 8 && empty && unnamed) {
        replace(valueLine, unnamed);
      }
    } else if (section === 'TABLES') {
      if (code === 0) {
        afterTable = value === 'TABLE';
        inLayer = value === 'LAYER';
      } else if (afterTable && code === 2) {
        afterTable = false;
        // The marker goes in after the table's name unless one follows.
        const save = read.at;
        const next = line();
        read.at = save;
        if (!next || Number.parseInt(text(bytes, next), 10) !== 100) {
          pieces.push(bytes.subarray(copiedTo, valueLine.next), Buffer.from('100\r\nAcDbSymbolTable\r\n', 'latin1'));
          copiedTo = valueLine.next;
        }
      } else {
        afterTable = false;
        if (inLayer && code === 2 && empty && unnamed) replace(valueLine, unnamed);
      }
    } else if (code === 8 && empty && unnamed) {
      replace(valueLine, unnamed);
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

// ---- the classes every reader looks for

// A drawing made from a DXF of the older form has no object of a class of
// its own, and the writer would write an empty list of classes with 0 as the
// highest class number, which readers take for damage (LibreDWG: values out
// of bounds; libdxfrw refuses the file: the number must be 500 or more). The
// two classes every drawing of AutoCAD declares are declared here, whether
// or not an object of them is written.
const STANDARD_CLASSES = [
  ['AcDbDictionaryWithDefault', 'ACDBDICTIONARYWDFLT'],
  ['AcDbPlaceHolder', 'ACDBPLACEHOLDER'],
];

function declareStandardClasses(acad, doc) {
  const { DxfClass, DxfClassCollection } = acad;
  doc.classes ??= new DxfClassCollection();
  for (const [cppClassName, dxfName] of STANDARD_CLASSES) {
    if (doc.classes.containsByName(dxfName)) continue;
    const c = new DxfClass();
    c.cppClassName = cppClassName;
    c.dxfName = dxfName;
    c.isAnEntity = false;
    doc.classes.addOrUpdate(c);
  }
}

// ---- what the reader leaves out of the document

// The vertices of a polyline read from a DXF of the older form, and the
// marker that ends them, belong to the polyline but not to the document: the
// writer would write them without handles, and the polyline would come back
// without vertices. They are given to the document here (for a polyline
// that stays one: those of a lightweight polyline are not entities).
function adoptPolylineVertices(acad, doc) {
  if (typeof doc._addCadObject !== 'function') return;
  const adopt = (item) => {
    if (item && item.document == null) doc._addCadObject(item);
  };
  for (const record of doc.blockRecords ?? []) {
    for (const entity of record.entities ?? []) {
      const vertices = entity.vertices;
      if (!Array.isArray(vertices) || !(entity instanceof acad.Polyline)) continue;
      for (const vertex of vertices) adopt(vertex);
      adopt(vertices.seqend);
    }
  }
}

// ---- the characters the DXF escapes

// Our DXF writes a character its code page lacks as \U+XXXX (four hex
// digits; a character beyond them as its two UTF-16 halves), which readers
// of a DXF decode. A DWG of this version holds its strings in Unicode and
// readers show such an escape as it stands: every string the writer's
// reader takes from the DXF is decoded here, as it is read.
const ESCAPE = /\\U\+([0-9A-Fa-f]{4})/g;

export function decodeEscapes(value) {
  if (typeof value !== 'string' || !value.includes('\\U+')) return value;
  return value.replace(ESCAPE, (_, hex) => String.fromCharCode(Number.parseInt(hex, 16)));
}

function decodeEscapesOnReading(acad) {
  const base = acad.DxfStreamReaderBase?.prototype;
  const decode = base?.decodeString;
  if (typeof decode !== 'function') return;
  base.decodeString = function decodeString(bytes) {
    return decodeEscapes(decode.call(this, bytes));
  };
}

// ---- the polylines as lightweight ones

// A 2D polyline of the DXF is written to the DWG as a lightweight polyline
// (LWPOLYLINE): readers of the DWG find the vertices of that kind in the
// entity itself, where those of a 2D polyline are entities of their own that
// some readers do not find (libdxfrw, as LibreCAD reads a DWG, gives each
// such polyline no vertex at all). Our polylines are flat, of one width and
// without fitted curves, which the lightweight kind holds whole: its layer,
// colour, line type, line weight, closed flag, widths, elevation, thickness
// and normal, and each vertex's point, widths and bulge. A polyline fitted
// to a curve or a spline, which the lightweight kind cannot hold, stays as
// it is. The entities keep their order.
const FITTED = 2 | 4;

function lightweight(acad, polyline) {
  const { LwPolyline, LwPolylineVertex, XY } = acad;
  const lw = new LwPolyline();
  lw.layer = polyline.layer;
  lw.lineType = polyline.lineType;
  lw.color = polyline.color;
  lw.lineWeight = polyline.lineWeight;
  lw.lineTypeScale = polyline.lineTypeScale;
  lw.isInvisible = polyline.isInvisible;
  if (polyline.transparency !== undefined) lw.transparency = polyline.transparency;
  lw.isClosed = polyline.isClosed;
  lw.elevation = polyline.elevation ?? 0;
  lw.thickness = polyline.thickness ?? 0;
  if (polyline.normal) lw.normal = polyline.normal;
  const start = polyline.startWidth ?? 0;
  const end = polyline.endWidth ?? 0;
  let constant = start === end;
  const vertices = [];
  for (const v of polyline.vertices ?? []) {
    const vertex = new LwPolylineVertex(new XY(v.location?.x ?? 0, v.location?.y ?? 0));
    vertex.bulge = v.bulge ?? 0;
    // A vertex without widths of its own takes the polyline's.
    const own = (v.startWidth ?? 0) !== 0 || (v.endWidth ?? 0) !== 0;
    vertex.startWidth = own ? v.startWidth ?? 0 : start;
    vertex.endWidth = own ? v.endWidth ?? 0 : end;
    if (vertex.startWidth !== start || vertex.endWidth !== start) constant = false;
    vertices.push(vertex);
  }
  lw.vertices = vertices;
  lw.constantWidth = constant ? start : 0;
  if (constant) {
    for (const vertex of vertices) {
      vertex.startWidth = 0;
      vertex.endWidth = 0;
    }
  }
  return lw;
}

function lightweightPolylines(acad, doc) {
  const { Polyline2D, LwPolyline } = acad;
  if (typeof Polyline2D !== 'function' || typeof LwPolyline !== 'function') return;
  for (const record of doc.blockRecords ?? []) {
    const entities = record.entities;
    if (!entities) continue;
    const list = [...entities];
    const convert = (e) => e instanceof Polyline2D && ((e.flags ?? 0) & FITTED) === 0;
    if (!list.some(convert)) continue;
    const order = list.map((e) => (convert(e) ? lightweight(acad, e) : e));
    const entries = entities._entries;
    if (entries instanceof Set) {
      // Only the polylines leave the document and their lightweight ones
      // join it; then the list takes the drawing's order again, so that
      // each takes its polyline's place.
      for (let i = 0; i < list.length; i++) {
        if (order[i] === list[i]) continue;
        entities.remove(list[i]);
        entities.add(order[i]);
      }
      entries.clear();
      for (const e of order) entries.add(e);
    } else {
      entities.clear();
      for (const e of order) entities.add(e);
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

  // The reader's WebAssembly (10 MB) is compiled by the engine's baseline
  // compiler alone: the optimising one, which compiles it all again on two
  // of its threads, costs more time than it saves in one reading.
  setFlagsFromString('--liftoff-only');

  // The reader, which reads the DWG back once it is written, is started
  // first: its WebAssembly compiles on the engine's own threads while the
  // writer works on this one.
  let reader;
  let readerLoad;
  try {
    reader = await import('./dwg2dxf.mjs');
    // Its module sends the library's chatter to standard error: ours stays quiet.
    silence();
    readerLoad = reader.loadReader();
  } catch (error) {
    reader = null;
    readerLoad = Promise.resolve({ status: EXIT_NOT_READ_BACK, message: `the DWG reader could not be loaded: ${reason(error)}` });
  }

  let acad;
  let version;
  try {
    // The package's entry point, not its build in one file (dist/index-min.js):
    // that loads in a third of the time but reads our DXF otherwise (the
    // header's units and extents, line type descriptions).
    acad = await import('@node-projects/acad-ts');
    const here = dirname(fileURLToPath(import.meta.url));
    version = JSON.parse(readFileSync(join(here, 'node_modules', '@node-projects', 'acad-ts', 'package.json'), 'utf8'))
      .version;
  } catch (error) {
    fail(EXIT_NO_WRITER, `the DWG writer @node-projects/acad-ts is not installed: ${reason(error)}`);
    return;
  }
  mendAcadTs(acad, version);
  decodeEscapesOnReading(acad);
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
    declareStandardClasses(acad, doc);
    lightweightPolylines(acad, doc);
    adoptPolylineVertices(acad, doc);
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

  doc = null;
  try {
    writeFileSync(output, dwg);
  } catch (error) {
    if (error?.code === 'ENOSPC' || error?.code === 'EDQUOT') fail(EXIT_DISK_FULL, `cannot write the file: ${error.code}`);
    else fail(EXIT_REFUSED, `cannot write the file: ${error?.code ?? reason(error)}`);
    return;
  }
  dwg = null;

  // What the import's reader makes of the file, as it would be opened.
  const loaded = await readerLoad;
  if (!reader || loaded.status) {
    fail(EXIT_NOT_READ_BACK, loaded.message ?? 'the DWG reader could not be loaded');
    return;
  }
  silence();
  await reader.main([output], loaded);
  if (process.exitCode) process.exitCode = EXIT_NOT_READ_BACK;
}

// A refusal ends the process at once, without waiting for the reader that
// was being made ready (standard error, a pipe, is written through).
main()
  .catch((error) => fail(EXIT_REFUSED, `the DWG writer failed: ${reason(error)}`))
  .then(() => {
    if (process.exitCode) process.exit();
  });
