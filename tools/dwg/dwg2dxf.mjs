// Reads one DWG drawing with LibreDWG (the WebAssembly build of
// @mlightcad/libredwg-web) and writes it to standard output as ASCII DXF,
// which Solvane's own DXF reader then reads like any DXF file: one
// conversion for both formats.
//
//     node dwg2dxf.mjs drawing.dwg > drawing.dxf
//
// The DXF is of AutoCAD 2007 form (UTF-8 text): the reader has already
// decoded the drawing's strings from its code page, which the header still
// names. It holds what the import reads: the header's units and extents,
// the line type, layer and text style tables, the blocks, and model space.
// Paper space is left out, as the import leaves it out (one marked point
// stands for what it held, so that the import can say so).
//
// Exit status: 0 the DXF is on standard output; 2 the reader refused the
// drawing (the cause on standard error); 3 the reader could not be loaded;
// 4 the command line is wrong.

import { readFileSync, realpathSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// Standard output carries the DXF alone: anything the library prints goes
// to standard error.
const toStderr = (...args) => process.stderr.write(args.map(String).join(' ') + '\n');
console.log = toStderr;
console.info = toStderr;
console.warn = toStderr;
console.debug = toStderr;

const EXIT_REFUSED = 2;
const EXIT_NO_READER = 3;
const EXIT_USAGE = 4;

// LibreDWG's error bits from which a drawing is not read: classes, sections
// or pages not found, an internal error, not a DWG, input or memory.
const CRITICAL_ERRORS = 128;

// What LibreDWG's critical error bits say, for the message.
const ERROR_WORDS = [
  [128, 'its classes are missing'],
  [256, 'a section is missing'],
  [512, 'a page is missing'],
  [1024, 'the reader met an internal error'],
  [2048, 'it is not a valid DWG file'],
  [4096, 'it could not be read to its end'],
  [8192, 'it asks for more memory than any drawing needs'],
];

function errorWords(code) {
  const words = ERROR_WORDS.filter(([bit]) => (code & bit) !== 0).map(([, w]) => w);
  return words.length > 0 ? `the drawing is damaged: ${words.join(', ')}` : 'the drawing is damaged';
}

// What LibreDWG's other error bits say: it went on reading past them.
const WARNING_WORDS = [
  [1, 'checksums that do not match'],
  [2, 'parts the reader does not read'],
  [4, 'object classes the reader does not know'],
  [8, 'objects of no known type'],
  [16, 'references to objects that are not there'],
  [32, 'damaged extended data'],
  [64, 'values out of their bounds'],
];

// Of those, the ones that say the file itself is damaged (the others come
// with sound drawings of kinds the reader does not know all of): checksums
// that do not match and damaged extended data.
const DAMAGE_ERRORS = 1 | 32;

function warningWords(code) {
  const words = WARNING_WORDS.filter(([bit]) => (code & bit) !== 0).map(([, w]) => w);
  return words.length > 0 ? words.join(', ') : 'errors';
}

function fail(status, message) {
  process.stderr.write(message + '\n');
  process.exitCode = status;
}

// ---- DXF output

const LINE_CHUNK = 1 << 20;
let out = [];
let outSize = 0;

function flush() {
  if (out.length > 0) {
    process.stdout.write(out.join(''));
    out = [];
    outSize = 0;
  }
}

function pair(code, value) {
  const text = `${code}\n${value}\n`;
  out.push(text);
  outSize += text.length;
  if (outSize >= LINE_CHUNK) flush();
}

function num(v) {
  return typeof v === 'number' && Number.isFinite(v) ? v : 0;
}

function real(code, v) {
  pair(code, String(num(v)));
}

// Integers of the code's range, as DXF readers expect them.
function int(code, v) {
  let n = Math.trunc(num(typeof v === 'boolean' ? Number(v) : v));
  const wide = (code >= 90 && code <= 99) || code === 1071 || (code >= 420 && code <= 429);
  const lo = wide ? -2147483648 : -32768;
  const hi = wide ? 2147483647 : 32767;
  n = Math.min(Math.max(n, lo), hi);
  pair(code, String(n));
}

// One line of text: a value never holds a line break or another control
// character, and never grows beyond what a DXF line holds.
const MAX_TEXT = 60000;
function clean(s) {
  // eslint-disable-next-line no-control-regex
  let t = String(s ?? '').replace(/[\u0000-\u001f\u007f]/g, ' ');
  if (t.length > MAX_TEXT) t = t.slice(0, MAX_TEXT);
  return t;
}

function str(code, s) {
  pair(code, clean(s));
}

function point(code, p, z = true) {
  real(code, p?.x);
  real(code + 10, p?.y);
  if (z) real(code + 20, p?.z);
}

function givenPoint(p) {
  return p !== undefined && p !== null && typeof p === 'object' && Number.isFinite(p.x) && Number.isFinite(p.y);
}

function normalOf(v) {
  const x = num(v?.x), y = num(v?.y), z = num(v?.z);
  return Math.hypot(x, y, z) > 1e-12 ? { x, y, z } : { x: 0, y: 0, z: 1 };
}

function extrusion(v) {
  const n = normalOf(v);
  if (n.x !== 0 || n.y !== 0 || n.z !== 1) point(210, n);
}

const DEGREES = 180 / Math.PI;
function angle(code, radians) {
  real(code, num(radians) * DEGREES);
}

// DWG keeps line weights as an index; DXF as hundredths of a millimetre,
// with -1 by layer, -2 by block and -3 the default.
const WEIGHTS = [0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211];
function lineweight(v) {
  if (typeof v !== 'number' || !Number.isFinite(v)) return -3;
  if (v >= 0 && v < WEIGHTS.length) return WEIGHTS[v];
  if (v === 29) return -1;
  if (v === 30) return -2;
  if (v >= 24 && v <= 31) return -3;
  if (v === -1 || v === -2 || v === -3) return v;
  return v > 0 && v <= 211 ? v : -3;
}

function isHandle(h) {
  return typeof h === 'string' && /^[0-9A-Fa-f]{1,16}$/.test(h);
}

// What every entity carries: handle, layer, line type, colour, weight,
// visibility.
function common(e) {
  if (isHandle(e.handle)) pair(5, e.handle);
  str(8, e.layer || '0');
  if (e.lineType) str(6, e.lineType);
  const colour = e.colorIndex;
  if (typeof colour === 'number' && colour >= 0 && colour < 256) int(62, colour);
  // A colour of its own, where the entity has one.
  if (typeof e.color === 'number' && e.color >= 0) int(420, e.color & 0xffffff);
  int(370, lineweight(e.lineweight));
  if (e.isVisible === false) int(60, 1);
}

// Multiline text in chunks of 250 characters (never splitting a pair of
// UTF-16 units): all but the last under code 3, the last under code 1. Line
// breaks become paragraph codes.
function mtextBody(s) {
  // eslint-disable-next-line no-control-regex
  let t = String(s ?? '').replace(/\r\n|\r|\n/g, '\\P').replace(/[\u0000-\u001f\u007f]/g, ' ');
  if (t.length > 4 * MAX_TEXT) t = t.slice(0, 4 * MAX_TEXT);
  const chunks = [];
  let at = 0;
  while (t.length - at > 250) {
    let end = at + 250;
    const c = t.charCodeAt(end - 1);
    if (c >= 0xd800 && c <= 0xdbff) end -= 1;
    chunks.push(t.slice(at, end));
    at = end;
  }
  for (const c of chunks) pair(3, c);
  pair(1, t.slice(at));
}

// Texts, attributes and attribute definitions share their geometry.
function textGeometry(e, t, verticalCode) {
  real(39, t.thickness);
  point(10, { ...t.startPoint, z: t.startPoint?.z ?? t.elevation ?? 0 });
  real(40, t.textHeight);
  str(1, t.text ?? '');
  angle(50, t.rotation);
  real(41, t.xScale === 0 || t.xScale === undefined ? 1 : t.xScale);
  angle(51, t.obliqueAngle);
  if (t.styleName) str(7, t.styleName);
  int(71, t.generationFlag);
  int(72, t.halign);
  if (num(t.halign) !== 0 || num(t.valign) !== 0) point(11, { ...t.endPoint, z: t.endPoint?.z ?? 0 });
  extrusion(t.extrusionDirection);
  int(verticalCode, t.valign);
}

// Drawings before R13 name a reference's block by its place in the block
// table, which the reader's model leaves unresolved: blockOf gives the name
// from there, and blockNames makes every block's name unique (such drawings
// name all their dimension blocks "*D").
let blockOf = (e) => e.name;
const blockNames = new Map();
let Dwg_Object_Supertype;

// Block records by handle, for the references that name their block by
// handle (tables).
const blockByHandle = new Map();
function tableBlock(e) {
  // The reader gives a table's block under its own name, or (drawings from
  // 2007 on) under the name of the table style's reference.
  for (const h of [e.blockRecordHandle, e.tableStyleId]) {
    const b = typeof h === 'string' ? blockByHandle.get(h.toUpperCase()) : undefined;
    if (b && !isModelSpace(b.name) && !isPaperSpace(b.name)) return blockNames.get(b) ?? b.name;
  }
  return '';
}

const STRUCTURAL = new Set(['SECTION', 'ENDSEC', 'EOF', 'BLOCK', 'ENDBLK', 'SEQEND', 'VERTEX', 'TABLE', 'ENDTAB']);

function writeEntity(e) {
  switch (e.type) {
    case 'LINE':
      pair(0, 'LINE');
      common(e);
      real(39, e.thickness);
      point(10, e.startPoint);
      point(11, e.endPoint);
      extrusion(e.extrusionDirection);
      return;
    case 'POINT':
      pair(0, 'POINT');
      common(e);
      point(10, e.position);
      extrusion(e.extrusionDirection);
      return;
    case 'CIRCLE':
      pair(0, 'CIRCLE');
      common(e);
      point(10, e.center);
      real(40, e.radius);
      extrusion(e.extrusionDirection);
      return;
    case 'ARC':
      pair(0, 'ARC');
      common(e);
      point(10, e.center);
      real(40, e.radius);
      angle(50, e.startAngle);
      angle(51, e.endAngle);
      extrusion(e.extrusionDirection);
      return;
    case 'ELLIPSE':
      pair(0, 'ELLIPSE');
      common(e);
      point(10, e.center);
      point(11, e.majorAxisEndPoint);
      extrusion(e.extrusionDirection);
      real(40, e.axisRatio);
      real(41, e.startAngle);
      real(42, e.endAngle);
      return;
    case 'SPLINE': {
      pair(0, 'SPLINE');
      common(e);
      extrusion(e.normal);
      const knots = e.knots ?? [];
      const control = e.controlPoints ?? [];
      const fit = e.fitPoints ?? [];
      const weights = e.weights ?? [];
      int(70, e.flag);
      int(71, e.degree);
      int(72, knots.length);
      int(73, control.length);
      int(74, fit.length);
      for (const k of knots) real(40, k);
      if (weights.length === control.length) for (const w of weights) real(41, w);
      for (const p of control) point(10, p);
      for (const p of fit) point(11, p);
      return;
    }
    case 'LWPOLYLINE': {
      pair(0, 'LWPOLYLINE');
      common(e);
      const vertices = e.vertices ?? [];
      int(90, vertices.length);
      // DWG's closed bit is 512 and its line-type generation bit 256.
      const flag = num(e.flag);
      int(70, ((flag & 512) || (flag & 1) ? 1 : 0) | (flag & 256 ? 128 : 0));
      if (num(e.constantWidth) !== 0) real(43, e.constantWidth);
      real(38, e.elevation);
      real(39, e.thickness);
      for (const v of vertices) {
        real(10, v.x);
        real(20, v.y);
        if (num(v.startWidth) !== 0 || num(v.endWidth) !== 0) {
          real(40, v.startWidth);
          real(41, v.endWidth);
        }
        if (num(v.bulge) !== 0) real(42, v.bulge);
      }
      extrusion(e.extrusionDirection);
      return;
    }
    case 'POLYLINE2D':
    case 'POLYLINE3D':
    case 'POLYLINE_MESH':
    case 'POLYLINE_PFACE': {
      const kind = { POLYLINE2D: 0, POLYLINE3D: 8, POLYLINE_MESH: 16, POLYLINE_PFACE: 64 }[e.type];
      pair(0, 'POLYLINE');
      common(e);
      int(66, 1);
      point(10, { x: 0, y: 0, z: e.type === 'POLYLINE2D' ? e.elevation : 0 });
      int(70, (num(e.flag) & ~(8 | 16 | 64)) | kind);
      if (num(e.startWidth) !== 0) real(40, e.startWidth);
      if (num(e.endWidth) !== 0) real(41, e.endWidth);
      if (e.smoothType !== undefined) int(75, e.smoothType);
      extrusion(e.extrusionDirection);
      if (kind === 0 || kind === 8) {
        for (const v of e.vertices ?? []) {
          pair(0, 'VERTEX');
          str(8, e.layer || '0');
          point(10, v);
          if (kind === 0) {
            if (num(v.startWidth) !== 0 || num(v.endWidth) !== 0) {
              real(40, v.startWidth);
              real(41, v.endWidth);
            }
            if (num(v.bulge) !== 0) real(42, v.bulge);
            int(70, num(v.flag) & ~32);
          } else {
            int(70, num(v.flag) | 32);
          }
        }
      }
      pair(0, 'SEQEND');
      str(8, e.layer || '0');
      return;
    }
    case 'SOLID':
    case 'TRACE': {
      pair(0, e.type);
      common(e);
      const z = num(e.elevation);
      point(10, { ...e.corner1, z });
      point(11, { ...e.corner2, z });
      point(12, { ...e.corner3, z });
      point(13, { ...(e.corner4 ?? e.corner3), z });
      extrusion(e.extrusionDirection);
      return;
    }
    case '3DFACE':
      pair(0, '3DFACE');
      common(e);
      point(10, e.corner1);
      point(11, e.corner2);
      point(12, e.corner3);
      point(13, e.corner4 ?? e.corner3);
      int(70, e.flag);
      return;
    case 'INSERT': {
      const attribs = e.attribs ?? [];
      pair(0, 'INSERT');
      common(e);
      if (attribs.length > 0) int(66, 1);
      str(2, blockOf(e));
      point(10, e.insertionPoint);
      real(41, e.xScale);
      real(42, e.yScale);
      real(43, e.zScale);
      angle(50, e.rotation);
      if (num(e.columnCount) > 1 || num(e.rowCount) > 1) {
        int(70, Math.max(num(e.columnCount), 1));
        int(71, Math.max(num(e.rowCount), 1));
        real(44, e.columnSpacing);
        real(45, e.rowSpacing);
      }
      extrusion(e.extrusionDirection);
      if (attribs.length > 0) {
        for (const a of attribs) writeEntity(a);
        pair(0, 'SEQEND');
        str(8, e.layer || '0');
      }
      return;
    }
    case 'TEXT':
      pair(0, 'TEXT');
      common(e);
      textGeometry(e, e, 73);
      return;
    case 'ATTRIB':
    case 'ATTDEF': {
      const t = e.text ?? {};
      pair(0, e.type);
      common(e);
      textGeometry(e, t, 74);
      str(2, e.tag);
      if (e.type === 'ATTDEF') str(3, e.prompt);
      int(70, e.flags);
      return;
    }
    case 'MTEXT':
      pair(0, 'MTEXT');
      common(e);
      point(10, e.insertionPoint);
      real(40, e.textHeight);
      real(41, e.rectWidth);
      if (e.rectHeight !== undefined) real(46, e.rectHeight);
      int(71, e.attachmentPoint || 1);
      int(72, e.drawingDirection || 1);
      mtextBody(e.text);
      if (e.styleName) str(7, e.styleName);
      extrusion(e.extrusionDirection);
      point(11, e.direction && Math.hypot(num(e.direction.x), num(e.direction.y)) > 0 ? e.direction : { x: Math.cos(num(e.rotation)), y: Math.sin(num(e.rotation)), z: 0 });
      real(42, e.extentsWidth);
      real(43, e.extentsHeight);
      int(73, e.lineSpacingStyle || 1);
      real(44, e.lineSpacing || 1);
      return;
    case 'DIMENSION': {
      pair(0, 'DIMENSION');
      common(e);
      str(2, blockOf(e));
      point(10, e.definitionPoint);
      // A text point the drawing does not keep is left out, so that the
      // import places the text from the points there are.
      if (givenPoint(e.textPoint)) point(11, { ...e.textPoint, z: e.textPoint?.z ?? 0 });
      int(70, e.dimensionType);
      if (e.attachmentPoint) int(71, e.attachmentPoint);
      if (e.textLineSpacingStyle) int(72, e.textLineSpacingStyle);
      if (e.textLineSpacingFactor) real(41, e.textLineSpacingFactor);
      if (e.measurement !== undefined) real(42, e.measurement);
      if (e.text) str(1, e.text);
      if (e.textRotation) angle(53, e.textRotation);
      if (e.styleName) str(3, e.styleName);
      extrusion(e.extrusionDirection);
      const kind = num(e.dimensionType) & 7;
      if (kind === 0 || kind === 1) {
        if (e.insertionPoint) point(12, { ...e.insertionPoint, z: 0 });
        point(13, e.subDefinitionPoint1);
        point(14, e.subDefinitionPoint2);
        if (kind === 0) angle(50, e.rotationAngle);
        if (e.obliqueAngle) angle(52, e.obliqueAngle);
      } else if (kind === 2 || kind === 5) {
        point(13, e.subDefinitionPoint1);
        point(14, e.subDefinitionPoint2);
        point(15, e.centerPoint);
        point(16, e.arcPoint);
      } else if (kind === 3 || kind === 4) {
        point(15, e.centerPoint);
        real(40, e.leaderLength);
      } else if (kind === 6) {
        point(13, e.subDefinitionPoint1);
        point(14, e.subDefinitionPoint2);
      }
      return;
    }
    case 'ARC_DIMENSION':
      pair(0, 'ARC_DIMENSION');
      common(e);
      if (e.name) str(2, e.name);
      point(10, e.definitionPoint);
      if (givenPoint(e.textPoint)) point(11, { ...e.textPoint, z: e.textPoint?.z ?? 0 });
      point(13, e.subDefinitionPoint1);
      point(14, e.subDefinitionPoint2);
      point(15, e.centerPoint);
      return;
    case 'LEADER': {
      const vertices = e.vertices ?? [];
      pair(0, 'LEADER');
      common(e);
      if (e.styleName) str(3, e.styleName);
      int(71, e.isArrowheadEnabled ? 1 : 0);
      int(72, e.isSpline ? 1 : 0);
      int(73, e.leaderCreationFlag);
      int(74, e.isHooklineSameDirection ? 1 : 0);
      int(75, e.isHooklineExists ? 1 : 0);
      if (e.textHeight !== undefined) real(40, e.textHeight);
      if (e.textWidth !== undefined) real(41, e.textWidth);
      int(76, vertices.length);
      for (const v of vertices) point(10, v);
      extrusion(e.normal);
      if (e.horizontalDirection) point(211, e.horizontalDirection);
      if (e.offsetFromBlock) point(212, e.offsetFromBlock);
      if (e.offsetFromAnnotation) point(213, e.offsetFromAnnotation);
      return;
    }
    case 'ACAD_TABLE': {
      // A table is a reference to the block that draws it.
      const block = tableBlock(e);
      if (!block) {
        pair(0, 'ACAD_TABLE');
        common(e);
        return;
      }
      const d = e.directionVector;
      const turned = d && Math.hypot(num(d.x), num(d.y)) > 1e-12;
      writeEntity({ ...e, type: 'INSERT', name: block, insertionPoint: e.startPoint, xScale: 1, yScale: 1, zScale: 1,
        rotation: turned ? Math.atan2(num(d.y), num(d.x)) : 0, attribs: [] });
      return;
    }
    default: {
      // A kind the import names and leaves out: its name and layer. A
      // section plane's DXF name is that of a file's sections, which would
      // end the section it stands in: it goes by its object's name.
      let type = String(e.type ?? '').toUpperCase();
      if (type === 'SECTION') type = 'SECTIONOBJECT';
      if (!/^[A-Z0-9_]{1,64}$/.test(type) || STRUCTURAL.has(type)) return;
      pair(0, type);
      common(e);
    }
  }
}

// ---- sections

function codePageName(libredwg, code) {
  const name = libredwg.DwgCodePage?.[code];
  if (typeof name !== 'string' || !name.startsWith('CP_') || name === 'CP_UNDEFINED') return 'ANSI_1252';
  const bare = name.slice(3);
  if (bare.startsWith('CP')) return 'DOS' + bare.slice(2);
  if (bare.startsWith('ISO_8859_')) return 'ISO8859-' + bare.slice(9);
  return bare;
}

function writeHeader(db, codePage) {
  const h = db.header ?? {};
  pair(0, 'SECTION');
  pair(2, 'HEADER');
  pair(9, '$ACADVER');
  pair(1, 'AC1021');
  pair(9, '$DWGCODEPAGE');
  str(3, codePage);
  if (typeof h.INSUNITS === 'number') {
    pair(9, '$INSUNITS');
    int(70, h.INSUNITS);
  }
  if (typeof h.MEASUREMENT === 'number') {
    pair(9, '$MEASUREMENT');
    int(70, h.MEASUREMENT);
  }
  if (h.EXTMIN && h.EXTMAX) {
    pair(9, '$EXTMIN');
    point(10, h.EXTMIN);
    pair(9, '$EXTMAX');
    point(10, h.EXTMAX);
  }
  pair(0, 'ENDSEC');
}

function table(name, entries, write) {
  pair(0, 'TABLE');
  pair(2, name);
  int(70, entries.length);
  for (const entry of entries) write(entry);
  pair(0, 'ENDTAB');
}

function writeTables(db) {
  const t = db.tables ?? {};
  pair(0, 'SECTION');
  pair(2, 'TABLES');
  table('LTYPE', t.LTYPE?.entries ?? [], (l) => {
    const pattern = l.pattern ?? [];
    pair(0, 'LTYPE');
    str(2, l.name);
    int(70, num(l.standardFlag) & 0x7f);
    str(3, l.description);
    int(72, 65);
    int(73, pattern.length);
    real(40, l.totalPatternLength);
    for (const p of pattern) {
      real(49, p.elementLength);
      int(74, 0);
    }
  });
  table('LAYER', t.LAYER?.entries ?? [], (l) => {
    pair(0, 'LAYER');
    str(2, l.name);
    int(70, (l.frozen ? 1 : 0) | (l.locked ? 4 : 0));
    const colour = Math.abs(num(l.colorIndex)) || 7;
    int(62, l.off ? -colour : colour);
    // A colour of its own: the reader gives no index then (and white where
    // the layer has neither).
    if (num(l.colorIndex) === 256 && typeof l.color === 'number' && (l.color & 0xffffff) !== 0xffffff)
      int(420, l.color & 0xffffff);
    str(6, l.lineType || 'Continuous');
    int(370, lineweight(l.lineweight));
  });
  table('STYLE', t.STYLE?.entries ?? [], (s) => {
    pair(0, 'STYLE');
    str(2, s.name);
    int(70, num(s.standardFlag) & 0x7f);
    real(40, s.fixedTextHeight);
    real(41, s.widthFactor || 1);
    angle(50, s.obliqueAngle);
    int(71, s.textGenerationFlag);
    real(42, s.lastHeight);
    str(3, s.font);
    str(4, s.bigFont);
    if (s.extendedFont) {
      pair(1001, 'ACAD');
      str(1000, s.extendedFont);
    }
  });
  pair(0, 'ENDSEC');
}

function isModelSpace(name) {
  return /^\*model_space$/i.test(name ?? '');
}

function isPaperSpace(name) {
  return /^\*paper_space/i.test(name ?? '');
}

function writeBlocks(records) {
  pair(0, 'SECTION');
  pair(2, 'BLOCKS');
  for (const b of records) {
    if (isModelSpace(b.name) || isPaperSpace(b.name) || !(blockNames.get(b) ?? b.name)) continue;
    const name = blockNames.get(b) ?? b.name;
    pair(0, 'BLOCK');
    str(8, '0');
    str(2, name);
    int(70, num(b.flags) & 0x7f);
    point(10, b.basePoint);
    str(3, name);
    for (const e of b.entities ?? []) writeEntity(e);
    pair(0, 'ENDBLK');
    str(8, '0');
  }
  pair(0, 'ENDSEC');
}

function writeEntities(records) {
  pair(0, 'SECTION');
  pair(2, 'ENTITIES');
  const model = records.find((b) => isModelSpace(b.name));
  for (const e of model?.entities ?? []) writeEntity(e);
  // Paper space is left out; where it holds more than its viewports, one
  // point marked as paper space's (group 67) lets the import say so.
  const paper = records.filter((b) => isPaperSpace(b.name)).flatMap((b) => b.entities ?? []);
  if (paper.some((e) => e.type !== 'VIEWPORT')) {
    pair(0, 'POINT');
    str(8, '0');
    int(67, 1);
    point(10, { x: 0, y: 0, z: 0 });
  }
  pair(0, 'ENDSEC');
}

// ---- drawings before R13

function resolvePreR13Blocks(libredwg, Dwg_Object_Type, data, db) {
  const records = (db.tables?.BLOCK_RECORD?.entries ?? []).filter((b) => !isModelSpace(b.name) && !isPaperSpace(b.name));
  // Unique names, the table's own where it has one.
  const taken = new Set(records.map((b) => (b.name ?? '').toUpperCase()));
  const seen = new Set();
  records.forEach((b, index) => {
    let name = b.name ?? '';
    if (!name || seen.has(name.toUpperCase())) {
      const base = name || '*U';
      let k = index;
      while (taken.has(`${base}${k}`.toUpperCase())) k += records.length;
      name = `${base}${k}`;
      taken.add(name.toUpperCase());
    }
    seen.add(name.toUpperCase());
    blockNames.set(b, name);
  });
  // Each reference's place in the block table, by the entity's handle.
  const types = new Map([[Dwg_Object_Type.DWG_TYPE_INSERT, 'block_header']]);
  for (const t of ['ORDINATE', 'LINEAR', 'ALIGNED', 'ANG3PT', 'ANG2LN', 'RADIUS', 'DIAMETER'])
    types.set(Dwg_Object_Type[`DWG_TYPE_DIMENSION_${t}`], 'block');
  const place = new Map();
  const count = libredwg.dwg_get_num_objects(data);
  for (let i = 0; i < count; i++) {
    const obj = libredwg.dwg_get_object(data, i);
    const field = obj ? types.get(libredwg.dwg_object_get_fixedtype(obj)) : undefined;
    if (!field) continue;
    const entity = libredwg.dwg_object_to_entity(obj);
    const tio = libredwg.dwg_object_to_entity_tio(obj);
    const ref = tio ? libredwg.dwg_dynapi_entity_data(tio, field) : 0;
    if (!entity || !ref) continue;
    const index = libredwg.wasmInstance.dwg_object_ref(ref)?.r11_idx;
    const handle = libredwg.dwg_object_entity_get_handle_object(entity);
    if (typeof index === 'number' && handle) place.set(handle.value.toString(16).toUpperCase(), index);
  }
  blockOf = (e) => {
    if (e.name) return e.name;
    const index = place.get(e.handle);
    const record = index !== undefined ? records[index] : undefined;
    return record ? blockNames.get(record) : '';
  };
}

// ---- what the reader read, against what the drawing lists

// Drawings before R13 give their sections' places and sizes and their
// tables' places in the first bytes. A file that ends before any of them
// is cut short, and the reader would read on past its end (taking
// gigabytes and minutes over a file of a few kilobytes): it is refused
// before reading.
const PRE_R13_TABLES = ['blocks', 'layers', 'text styles', 'line types', 'views'];
function preR13CutShort(bytes) {
  if (bytes.length < 0x5e) return `the file ends after ${bytes.length} bytes, within its header`;
  const rl = (at) => bytes.readUInt32LE(at);
  const rs = (at) => bytes.readUInt16LE(at);
  const size = bytes.length;
  // The sizes carry flags in their two highest bits.
  const parts = [
    ['entities', rl(0x14), rl(0x18) - rl(0x14)],
    ['blocks', rl(0x1c), rl(0x20) & 0x3fffffff],
    ['extra tables', rl(0x24), rl(0x28) & 0x3fffffff],
  ];
  PRE_R13_TABLES.forEach((name, i) => {
    const at = 0x2c + 10 * i;
    parts.push([name, rl(at + 6), rs(at) * rs(at + 2)]);
  });
  for (const [name, start, length] of parts) {
    if (length < 0) return `its ${name} end before they begin`;
    if (length > 0 && start + length > size)
      return `the file is cut short: its ${name} reach byte ${start + length}, and the file ends at byte ${size}`;
  }
  return '';
}

const TABLE_CONTROLS = ['BLOCK', 'LAYER', 'STYLE', 'LTYPE', 'VIEW', 'UCS', 'VPORT', 'APPID', 'DIMSTYLE'];

// A drawing of which the reader read nothing, or one it found errors in
// and of which it read only a part of what the drawing's own lists name
// (the tables' entries, the blocks' entities), is damaged: the words say
// what is missing. Empty when the drawing is whole.
function whatIsMissing(libredwg, Dwg_Object_Type, data, error, preR13) {
  const count = libredwg.dwg_get_num_objects(data);
  if (count === 0) return 'the reader found no object in it';
  // Drawings before R13 list their entities by place, not by reference.
  if (error === 0 || preR13) return '';
  const controls = new Set(TABLE_CONTROLS.map((t) => Dwg_Object_Type[`DWG_TYPE_${t}_CONTROL`]));
  let listed = 0;
  let found = 0;
  let modelSpace = false;
  const tally = (tio, countField, listField) => {
    const n = libredwg.dwg_dynapi_entity_data(tio, countField);
    const list = n > 0 ? libredwg.dwg_dynapi_entity_data(tio, listField) : 0;
    if (!list) return;
    // A null reference names nothing (the reader gives one for a record
    // that was erased).
    for (const ref of libredwg.dwg_ptr_to_object_ref_ptr_array(list, n)) {
      if (!ref || !libredwg.dwg_ref_get_absref(ref)) continue;
      listed += 1;
      if (libredwg.dwg_ref_get_object(ref)) found += 1;
    }
  };
  for (let i = 0; i < count; i++) {
    const obj = libredwg.dwg_get_object(data, i);
    if (!obj) continue;
    const type = libredwg.dwg_object_get_fixedtype(obj);
    if (type !== Dwg_Object_Type.DWG_TYPE_BLOCK_HEADER && !controls.has(type)) continue;
    const tio = libredwg.dwg_object_to_object_tio(obj);
    if (!tio) continue;
    if (controls.has(type)) {
      tally(tio, 'num_entries', 'entries');
    } else {
      tally(tio, 'num_owned', 'entities');
      const name = libredwg.dwg_entity_block_header_get_block(tio)?.name ?? libredwg.dwg_dynapi_entity_data(tio, 'name');
      if (isModelSpace(name)) modelSpace = true;
    }
  }
  if (!modelSpace) return 'the reader found no model space in it';
  // What it could not read may have been read as something else: the
  // drawing is not opened in part.
  if (found < listed) return `the reader found only ${found} of the ${listed} objects its lists name`;
  return '';
}

// ---- what the reader's converter leaves out

const POINT0 = { x: 0, y: 0, z: 0 };

function idOf(libredwg, obj) {
  const h = libredwg.dwg_object_get_handle_object(obj);
  return h ? h.value.toString(16).toUpperCase() : '';
}

// The fields of one kind the converter drops, as the writer takes them;
// null for what is no entity of its own (vertices, a sequence's end) or
// is made part of another (attributes).
function dropped(libredwg, T, obj, data, preR13) {
  const type = libredwg.dwg_object_get_fixedtype(obj);
  const tio = libredwg.dwg_object_to_entity_tio(obj);
  const entity = libredwg.dwg_object_to_entity(obj);
  if (!tio || !entity) return null;
  const f = (name) => libredwg.dwg_dynapi_entity_data(tio, name);
  const base = () => ({ ...commonOf(libredwg, entity), handle: idOf(libredwg, obj) });
  switch (type) {
    case T.DWG_TYPE_TRACE:
      return { ...base(), type: 'TRACE', corner1: f('corner1'), corner2: f('corner2'), corner3: f('corner3'),
        corner4: f('corner4'), elevation: f('elevation'), extrusionDirection: f('extrusion') };
    case T.DWG_TYPE_MINSERT:
    case T.DWG_TYPE_INSERT: {
      const header = f('block_header');
      const headerObj = header ? libredwg.dwg_ref_get_object(header) : 0;
      const headerTio = headerObj ? libredwg.dwg_object_to_object_tio(headerObj) : 0;
      const scale = f('scale') ?? {};
      return { ...base(), type: 'INSERT', name: headerTio ? libredwg.dwg_entity_block_header_get_block(headerTio).name : '',
        insertionPoint: f('ins_pt'), xScale: scale.x, yScale: scale.y, zScale: scale.z, rotation: f('rotation'),
        columnCount: f('num_cols'), rowCount: f('num_rows'), columnSpacing: f('col_spacing'), rowSpacing: f('row_spacing'),
        extrusionDirection: f('extrusion'), attribs: [] };
    }
    case T.DWG_TYPE_POLYLINE_PFACE:
      return { ...base(), type: 'POLYLINE_PFACE', flag: 64 };
    case T.DWG_TYPE_POLYLINE_MESH:
      return { ...base(), type: 'POLYLINE_MESH', flag: 16 };
    case T.DWG_TYPE_ARC_DIMENSION:
      return { ...base(), type: 'ARC_DIMENSION', name: libredwg.dwg_entity_get_block_name(tio, 'block') ?? '',
        definitionPoint: f('def_pt'),
        textPoint: f('text_midpt'), subDefinitionPoint1: f('xline1_pt'), subDefinitionPoint2: f('xline2_pt'),
        centerPoint: f('center_pt') };
    case T.DWG_TYPE_ATTRIB:
      return { ...base(), type: 'ATTRIB', text: textOf(f), tag: f('tag') ?? '', flags: f('flags') };
    case T.DWG_TYPE_SEQEND:
    case T.DWG_TYPE_BLOCK:
    case T.DWG_TYPE_ENDBLK:
    case T.DWG_TYPE_VERTEX_2D:
    case T.DWG_TYPE_VERTEX_3D:
    case T.DWG_TYPE_VERTEX_MESH:
    case T.DWG_TYPE_VERTEX_PFACE:
    case T.DWG_TYPE_VERTEX_PFACE_FACE:
      return null;
    default: {
      // Any other kind by its DXF name, which the import names.
      const name = String(libredwg.wasmInstance.dwg_object_get_dxfname(obj) ?? '').toUpperCase();
      return /^[A-Z0-9_]{1,64}$/.test(name) ? { ...base(), type: name } : null;
    }
  }
}

function commonOf(libredwg, entity) {
  const colour = libredwg.dwg_object_entity_get_color_object(entity) ?? {};
  const layer = libredwg.dwg_object_entity_get_layer_object_ref(entity);
  const name = layer?.handleref ? layerNames.get(layer.handleref.value.toString(16).toUpperCase()) : undefined;
  return { layer: name ?? '0', colorIndex: colour.index, lineweight: libredwg.dwg_object_entity_get_line_weight(entity),
    isVisible: !libredwg.dwg_object_entity_get_invisible(entity) };
}

function textOf(f) {
  return { text: f('text_value') ?? '', startPoint: f('ins_pt') ?? POINT0, endPoint: f('alignment_pt') ?? POINT0,
    textHeight: f('height'), rotation: f('rotation'), xScale: f('width_factor'), obliqueAngle: f('oblique_angle'),
    generationFlag: f('generation'), halign: f('horiz_alignment'), valign: f('vert_alignment'),
    extrusionDirection: f('extrusion'), elevation: f('elevation') };
}

const layerNames = new Map();

// Drawings before R13: a DIMENSION is read into the fields of an angular
// one whatever its kind, and the converter takes points from the fields of
// the kind; here each DXF point is taken from where the reader put it (a
// linear one's rotation and obliqueness land in the third point's x and y).
function preR13Dimension(libredwg, obj, e) {
  const tio = libredwg.dwg_object_to_entity_tio(obj);
  const f = (name) => libredwg.dwg_dynapi_entity_data(tio, name);
  const kind = num(f('flag')) & 7;
  const p13 = f('xline1start_pt');
  const p14 = f('xline1end_pt');
  const p15 = f('xline2start_pt');
  const p16 = f('xline2end_pt');
  // A text point is kept only where the text was moved; the reader gives
  // the origin for one the drawing does not keep.
  const text = f('text_midpt');
  const kept = givenPoint(text) && (text.x !== 0 || text.y !== 0);
  const out = { ...e, type: 'DIMENSION', dimensionType: num(f('flag')), definitionPoint: f('def_pt'),
    textPoint: kept ? text : undefined, subDefinitionPoint1: p13, subDefinitionPoint2: p14 };
  if (kind === 0 || kind === 1) {
    out.obliqueAngle = num(p15?.x);
    out.rotationAngle = num(p15?.y);
  } else {
    out.centerPoint = p15;
    out.arcPoint = p16;
  }
  return out;
}

// Walks the reader's own objects and puts into each block what the
// converter left out of it, each after the entity that comes before it in
// the drawing; attributes join the reference before them. Drawings before
// R13 also get their references' omitted scales (1, not 0) and their
// dimensions' points.
function restoreDropped(libredwg, T, data, db, preR13) {
  for (const l of db.tables?.LAYER?.entries ?? []) if (l.handle) layerNames.set(String(l.handle).toUpperCase(), l.name);
  const records = db.tables?.BLOCK_RECORD?.entries ?? [];
  for (const b of records) if (b.handle) blockByHandle.set(String(b.handle).toUpperCase(), b);
  // Where each converted entity is.
  const place = new Map();
  for (const b of records) {
    for (const e of b.entities ?? []) {
      place.set(e.handle, { block: b, entity: e });
      for (const a of e.attribs ?? []) place.set(a.handle, { block: b, entity: a });
    }
  }
  const blockOfTio = new Map();
  const count = libredwg.dwg_get_num_objects(data);
  for (let i = 0; i < count; i++) {
    const obj = libredwg.dwg_get_object(data, i);
    if (obj && libredwg.dwg_object_get_fixedtype(obj) === T.DWG_TYPE_BLOCK_HEADER) {
      const tio = libredwg.dwg_object_to_object_tio(obj);
      const b = blockByHandle.get(idOf(libredwg, obj));
      if (tio && b) blockOfTio.set(tio, b);
    }
  }
  const after = new Map();   // entity -> what follows it
  const before = new Map();  // block -> what comes before all its entities
  let last = null;           // the last entity placed, and its block
  let lastInsert = null;
  const dimensions = new Set([T.DWG_TYPE_DIMENSION_ORDINATE, T.DWG_TYPE_DIMENSION_LINEAR, T.DWG_TYPE_DIMENSION_ALIGNED,
    T.DWG_TYPE_DIMENSION_ANG3PT, T.DWG_TYPE_DIMENSION_ANG2LN, T.DWG_TYPE_DIMENSION_RADIUS,
    T.DWG_TYPE_DIMENSION_DIAMETER]);
  for (let i = 0; i < count; i++) {
    const obj = libredwg.dwg_get_object(data, i);
    if (!obj || libredwg.dwg_object_get_supertype(obj) !== Dwg_Object_Supertype.DWG_SUPERTYPE_ENTITY) continue;
    const type = libredwg.dwg_object_get_fixedtype(obj);
    const at = place.get(idOf(libredwg, obj));
    if (at) {
      last = at;
      if (at.entity.type === 'INSERT') lastInsert = at.entity;
      else if (at.entity.type !== 'ATTRIB') lastInsert = null;
      if (preR13 && at.entity.type === 'INSERT') {
        // An omitted scale reads as 0: it is 1.
        for (const k of ['xScale', 'yScale', 'zScale']) if (num(at.entity[k]) === 0) at.entity[k] = 1;
      }
      if (preR13 && dimensions.has(type)) Object.assign(at.entity, preR13Dimension(libredwg, obj, at.entity));
      continue;
    }
    if (type === T.DWG_TYPE_SEQEND) {
      lastInsert = null;
      continue;
    }
    const e = dropped(libredwg, T, obj, data, preR13);
    if (!e) continue;
    if (e.type === 'ATTRIB') {
      if (lastInsert) lastInsert.attribs = [...(lastInsert.attribs ?? []), e];
      continue;
    }
    if (e.type === 'INSERT' && preR13)
      for (const k of ['xScale', 'yScale', 'zScale']) if (num(e[k]) === 0) e[k] = 1;
    // Its block: the one that owns it, else the one of the entity before it.
    const tio = libredwg.dwg_object_to_entity_tio(obj);
    const owner = !preR13 && tio ? blockOfTio.get(libredwg.dwg_entity_owner(tio)) : undefined;
    const block = owner ?? last?.block ?? records.find((b) => isModelSpace(b.name));
    if (!block) continue;
    if (last && last.block === block) {
      if (!after.has(last.entity)) after.set(last.entity, []);
      after.get(last.entity).push(e);
    } else {
      if (!before.has(block)) before.set(block, []);
      before.get(block).push(e);
    }
    last = { block, entity: e };
    lastInsert = e.type === 'INSERT' ? e : null;
  }
  for (const b of records) {
    if (!before.has(b) && !(b.entities ?? []).some((e) => after.has(e))) continue;
    const list = [];
    const add = (e) => {
      list.push(e);
      for (const next of after.get(e) ?? []) add(next);
    };
    for (const e of before.get(b) ?? []) add(e);
    for (const e of b.entities ?? []) add(e);
    b.entities = list;
  }
}

// ---- main

// Loads the reader in two steps, LibreDWG's module and then its
// WebAssembly compiled and started; each resolves to what it made, or to
// { status, message } when the reader cannot be had.
const packageDir = () => join(dirname(fileURLToPath(import.meta.url)), 'node_modules', '@mlightcad', 'libredwg-web');

async function importReader() {
  try {
    return { lib: await import('@mlightcad/libredwg-web') };
  } catch (error) {
    return { status: EXIT_NO_READER, message: `the DWG reader @mlightcad/libredwg-web is not installed: ${error?.message ?? error}` };
  }
}

async function startReader({ lib }) {
  try {
    return { lib, wasm: await lib.createModule({ locateFile: (name) => join(packageDir(), 'wasm', name) }) };
  } catch (error) {
    return { status: EXIT_NO_READER, message: `the DWG reader did not start: ${error?.message ?? error}` };
  }
}

// Both steps: the DWG writer's helper starts them before it writes, so that
// the reader is made ready while the writer works.
export async function loadReader() {
  const imported = await importReader();
  return imported.status ? imported : startReader(imported);
}

// The command itself; the DWG writer's helper (dxf2dwg.mjs) runs it on the
// DWG it wrote, to read it back in the same process, with the reader it
// started loading (loadReader) before it wrote.
export async function main(args = process.argv.slice(2), reader = null) {
  const path = args[0];
  if (!path || args.length !== 1) {
    fail(EXIT_USAGE, 'usage: node dwg2dxf.mjs drawing.dwg');
    return;
  }
  const imported = reader ? null : await importReader();
  if (imported?.status) {
    fail(imported.status, imported.message);
    return;
  }

  let bytes;
  let version = '';
  try {
    bytes = readFileSync(path);
    version = bytes.subarray(0, 6).toString('latin1');
  } catch (error) {
    fail(EXIT_REFUSED, `cannot read the file: ${error?.code ?? error}`);
    return;
  }

  const preR13 = /^AC10(0\d|1[01])$/.test(version);
  if (preR13) {
    const cut = preR13CutShort(bytes);
    if (cut) {
      fail(EXIT_REFUSED, `the drawing is damaged: ${cut}`);
      return;
    }
  }

  const loaded = await (reader ?? startReader(imported));
  if (loaded.status) {
    fail(loaded.status, loaded.message);
    return;
  }
  const { LibreDwg, DwgCodePage, Dwg_Object_Type } = loaded.lib;
  ({ Dwg_Object_Supertype } = loaded.lib);
  const { wasm } = loaded;

  let db;
  try {
    const fileName = 'drawing.dwg';
    wasm.FS.writeFile(fileName, new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
    bytes = null;
    const result = wasm.dwg_read_file(fileName);
    wasm.FS.unlink(fileName);
    if (!result || !result.data || result.error >= CRITICAL_ERRORS) {
      const code = typeof result?.error === 'number' ? result.error : CRITICAL_ERRORS;
      fail(EXIT_REFUSED, `${errorWords(code)} (LibreDWG error ${code})`);
      return;
    }
    const libredwg = LibreDwg.createByWasmInstance(wasm);
    libredwg.DwgCodePage = DwgCodePage;
    const missing = whatIsMissing(libredwg, Dwg_Object_Type, result.data, result.error, preR13);
    if (missing) {
      const errors = result.error ? `; it reports ${warningWords(result.error)} (LibreDWG error ${result.error})` : '';
      fail(EXIT_REFUSED, `the drawing is damaged: ${missing}${errors}`);
      return;
    }
    // Damage it read past with the drawing's lists whole: the drawing
    // opens, and the import says what the reader found.
    if ((result.error & DAMAGE_ERRORS) !== 0)
      process.stderr.write(`damaged: ${warningWords(result.error)} (LibreDWG error ${result.error})\n`);
    const codePage = codePageName(libredwg, libredwg.dwg_get_codepage(result.data));
    db = libredwg.convert(result.data);
    db.codePageName = codePage;
    if (preR13) resolvePreR13Blocks(libredwg, Dwg_Object_Type, result.data, db);
    restoreDropped(libredwg, Dwg_Object_Type, result.data, db, preR13);
  } catch (error) {
    fail(EXIT_REFUSED, `the DWG reader failed on the drawing: ${error?.message ?? error}`);
    return;
  }

  const records = db.tables?.BLOCK_RECORD?.entries ?? [];
  writeHeader(db, db.codePageName);
  writeTables(db);
  writeBlocks(records);
  writeEntities(records);
  pair(0, 'EOF');
  flush();
}

// The DXF of one entity as the converter writes it: what the tests of the
// conversions read.
export function entityText(e) {
  const saved = out;
  const savedSize = outSize;
  out = [];
  outSize = 0;
  try {
    writeEntity(e);
    return out.join('');
  } finally {
    out = saved;
    outSize = savedSize;
  }
}

export { blockByHandle, preR13Dimension, whatIsMissing };

// Run as a program (not imported by the tests of its conversions); node
// gives the program's own path with its links resolved.
function runAsProgram() {
  try {
    return realpathSync(resolve(process.argv[1] ?? '')) === realpathSync(fileURLToPath(import.meta.url));
  } catch {
    return false;
  }
}

if (runAsProgram())
  main().catch((error) => fail(EXIT_REFUSED, `the DWG reader failed: ${error?.message ?? error}`));
