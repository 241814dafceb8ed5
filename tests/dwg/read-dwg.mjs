// What two readers independent of our own import make of a DWG file: the
// entities of model space as LibreDWG reads them (its own objects, before
// any conversion of ours) and as libdxfrw (LibreCAD's DWG reader) reads
// them. The export tests compare both with ezdxf's reading of the DXF that
// our writer makes of the same drawing.
//
//     node read-dwg.mjs TOOLS_DWG_FOLDER drawing.dwg
//     node read-dwg.mjs TOOLS_DWG_FOLDER drawing.dxf   (libdxfrw alone)
//
// Prints one JSON object: { libredwg: { error, classes, entities: [...],
// blocks: [...] }, libdxfrw: { read, error, entities: [...] } }: libdxfrw's
// error is the stage it stopped at (0: none; 8: the classes; 9: the tables;
// 12: the objects after the entities). Each entity is reduced to what the
// readers give alike: kind, layer, colour, line type, closed flag, widths,
// points, radius, angles, text and height. A polyline is one of either
// kind, 2D or lightweight, as the DXF has only the one. libdxfrw gives no
// vertices of a 2D polyline read from a DWG (of any version; it gives them
// from a DXF), so a 2D polyline in the DWG reads there without points and
// fails the comparison: our DWGs hold lightweight ones.
//
// Strings are given as the DWG holds them, without decoding any \U+XXXX:
// a DWG of this version holds Unicode strings, and a reader shows such an
// escape as it stands.

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [tools, path] = process.argv.slice(2);
const quiet = () => {};
const log = console.log;
console.log = quiet;
console.info = quiet;
console.warn = quiet;
console.debug = quiet;
console.error = quiet;

const modules = join(tools, 'node_modules');
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const xy = (p) => [num(p?.x), num(p?.y)];
const DEGREES = 180 / Math.PI;
// An angle in radians as degrees from 0 up to 360.
const degrees = (radians) => (((radians * DEGREES) % 360) + 360) % 360;

function reduce(e) {
  const out = {
    kind: e.type,
    layer: e.layer ?? '',
    colour: e.colorIndex ?? 256,
    linetype: String(e.lineType ?? '').toUpperCase(),
  };
  switch (e.type) {
    case 'LINE':
      out.points = [xy(e.startPoint), xy(e.endPoint)];
      break;
    case 'POLYLINE2D':
      out.kind = 'POLYLINE';
      out.closed = (e.flag & 1) !== 0;
      out.widths = [num(e.startWidth), num(e.endWidth)];
      out.points = (e.vertices ?? []).map((v) => [...xy(v), num(v.bulge)]);
      break;
    case 'LWPOLYLINE':
      // The DWG's flags: 512 closed.
      out.kind = 'POLYLINE';
      out.closed = (e.flag & 512) !== 0;
      out.widths = [num(e.constantWidth), num(e.constantWidth)];
      out.points = (e.vertices ?? []).map((v) => [...xy(v), num(v.bulge)]);
      break;
    case 'ARC':
      out.points = [xy(e.center)];
      out.radius = num(e.radius);
      out.angles = [degrees(e.startAngle), degrees(e.endAngle)];
      break;
    case 'CIRCLE':
      out.points = [xy(e.center)];
      out.radius = num(e.radius);
      break;
    case 'TEXT':
      out.points = [xy(e.startPoint)];
      out.text = e.text ?? '';
      out.height = num(e.textHeight);
      out.angles = [degrees(e.rotation ?? 0)];
      break;
    case 'SOLID':
      out.points = [xy(e.corner1), xy(e.corner2), xy(e.corner3), xy(e.corner4)];
      break;
    case 'POINT':
      out.points = [xy(e.position)];
      break;
    default:
      break;
  }
  return out;
}

async function libredwg(bytes) {
  const { LibreDwg, createModule } = await import(
    pathToFileURL(join(modules, '@mlightcad', 'libredwg-web', 'dist', 'libredwg-web.js')).href);
  const wasm = await createModule({ locateFile: (name) => join(modules, '@mlightcad', 'libredwg-web', 'wasm', name) });
  wasm.FS.writeFile('drawing.dwg', bytes);
  const result = wasm.dwg_read_file('drawing.dwg');
  if (!result?.data) return { error: result?.error ?? -1, classes: 0, entities: [] };
  const lib = LibreDwg.createByWasmInstance(wasm);
  const classes = wasm.dwg_get_num_classes(result.data);
  // Each block record as its object reads: its name, the entities it owns
  // and the references to it that it lists.
  const blocks = [];
  const count = wasm.dwg_get_num_objects(result.data);
  for (let i = 0; i < count; i++) {
    const obj = wasm.dwg_get_object(result.data, i);
    if (wasm.dwg_object_get_dxfname(obj) !== 'BLOCK_HEADER') continue;
    const tio = lib.dwg_object_to_object_tio(obj);
    const field = (name) => lib.dwg_dynapi_entity_data(tio, name);
    blocks.push({ name: String(field('name') ?? ''), owned: field('num_owned') ?? 0, inserts: field('num_inserts') ?? 0 });
  }
  const db = lib.convert(result.data);
  return { error: result.error, classes, entities: (db.entities ?? []).map(reduce), blocks };
}

// libdxfrw's kinds of entity (DRW::ETYPE) by their number.
const LIBDXFRW_KINDS = { 1: 'ARC', 3: 'CIRCLE', 15: 'INSERT', 17: 'LINE', 18: 'LWPOLYLINE', 20: 'POINT',
  21: 'POLYLINE', 23: 'SOLID', 25: 'TEXT' };

function reduceLibdxfrw(e) {
  const kind = LIBDXFRW_KINDS[e.eType?.value] ?? `TYPE ${e.eType?.value}`;
  const out = { kind, layer: String(e.layer ?? ''), colour: e.color ?? 256,
    linetype: String(e.lineType ?? '').toUpperCase() };
  switch (kind) {
    case 'LINE':
      out.points = [xy(e.basePoint), xy(e.secPoint)];
      break;
    case 'POLYLINE': {
      out.closed = (e.flags & 1) !== 0;
      out.widths = [num(e.defstawidth), num(e.defendwidth)];
      const list = e.getVertexList?.();
      out.points = [];
      for (let i = 0; list && i < list.size(); i++) {
        const v = list.get(i);
        out.points.push([...xy(v.basePoint), num(v.bulge)]);
      }
      break;
    }
    case 'LWPOLYLINE': {
      out.kind = 'POLYLINE';
      out.closed = (e.flags & 1) !== 0;
      out.widths = [num(e.width), num(e.width)];
      const list = e.getVertexList?.();
      out.points = [];
      for (let i = 0; list && i < list.size(); i++) {
        const v = list.get(i);
        out.points.push([num(v.x), num(v.y), num(v.bulge)]);
      }
      break;
    }
    case 'ARC':
      out.points = [xy(e.basePoint)];
      out.radius = num(e.radius);
      out.angles = [degrees(e.startAngle), degrees(e.endAngle)];
      break;
    case 'CIRCLE':
      out.points = [xy(e.basePoint)];
      out.radius = num(e.radius);
      break;
    case 'TEXT':
      out.points = [xy(e.basePoint)];
      out.text = String(e.text ?? '');
      out.height = num(e.height);
      out.angles = [((num(e.angle) % 360) + 360) % 360];
      break;
    case 'SOLID':
      out.points = [xy(e.basePoint), xy(e.secPoint), xy(e.thirdPoint), xy(e.fourPoint)];
      break;
    case 'POINT':
      out.points = [xy(e.basePoint)];
      break;
    default:
      break;
  }
  return out;
}

async function libdxfrw(bytes, dxf) {
  const { default: createModule } = await import(
    pathToFileURL(join(modules, '@mlightcad', 'libdxfrw-web', 'dist', 'libdxfrw.js')).href);
  let error = 0;
  const said = (text) => {
    const stage = /DWG file error: format \d+ error (\d+)/.exec(String(text));
    if (stage) error = Number(stage[1]);
  };
  const rw = await createModule({ print: said, printErr: said });
  const database = new rw.DRW_Database();
  const handler = new rw.DRW_FileHandler();
  handler.database = database;
  let read = false;
  try {
    // The last argument says the file is a DXF.
    read = handler.fileImport(bytes, database, false, dxf);
  } catch {
    read = false;
    if (error === 0) error = -1;
  }
  const entities = [];
  const list = database.mBlock?.entities;
  for (let i = 0; list && i < list.size(); i++) entities.push(reduceLibdxfrw(list.get(i)));
  return { read, error, entities };
}

const bytes = readFileSync(path);
// A DXF file (named .dxf) is read by libdxfrw alone, as LibreCAD reads one.
const dxf = path.toLowerCase().endsWith('.dxf');
const out = dxf ? { libdxfrw: await libdxfrw(bytes, true) }
  : { libredwg: await libredwg(new Uint8Array(bytes)), libdxfrw: await libdxfrw(bytes, false) };
log(JSON.stringify(out));
