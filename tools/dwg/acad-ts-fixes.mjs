// What dxf2dwg.mjs mends in acad-ts 3.2.0 (@node-projects/acad-ts) before it
// reads our DXF and writes the DWG, for that version of the package only:
//
// - Its DXF reader trims the blanks around every value, so that a text that
//   begins or ends with a blank (a piece of a text our writer cut at a word)
//   loses it: text values keep theirs.
// - It decodes code page 1252 with the runtime's decoder, which in Node.js 20
//   takes the bytes 0x80 to 0x9F for control characters (the euro sign, the
//   quotes and dashes of that code page are lost): those bytes are decoded as
//   Windows decodes them. One decoder serves each code page, where the reader
//   made one for every line.
// - Its DXF reader takes a polyline of a file of R12 or older form (no
//   subclass markers) with none of the polyline's own groups: its closed
//   flag (70), its widths (40, 41) and the rest are dropped, so that every
//   closed outline would come out open and without its width. They are read
//   as the polyline of a later form has them read.
// - Its DWG writer writes a block record's list of the entities it owns by
//   searching the whole list once for each of them, a time that grows with
//   the square of the objects in model space (a minute for 100,000
//   objects): the same record is written with the lists indexed.
// - Its DWG writer's file header of the 2004 form and later counts the pages
//   of the file one short (the page map's own page left out), which readers
//   take for damage (LibreDWG: values out of bounds): it counts them all.
//
// The block records' writer is adapted from acad-ts (DwgObjectWriter._writeBlockHeader), which
// comes under this licence:
//
// MIT License
//
// Copyright (c) 2026 Jochen Kühner
// Copyright (c) 2021 Albert Domenech
//
// Permission is hereby granted, free of charge, to any person obtaining a copy
// of this software and associated documentation files (the "Software"), to deal
// in the Software without restriction, including without limitation the rights
// to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
// copies of the Software, and to permit persons to whom the Software is
// furnished to do so, subject to the following conditions:
//
// The above copyright notice and this permission notice shall be included in all
// copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
// IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
// FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
// AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
// LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
// OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
// SOFTWARE.

// The version these mend.
export const FIXED_VERSION = '3.2.0';

// Applies every mend; false when the package is not of that version, or
// lacks what they replace (then it is used as it is).
export function mendAcadTs(acad, version) {
  if (version !== FIXED_VERSION) return false;
  const { DxfStreamReaderBase, DxfTextReader, GroupCodeValueType, DwgObjectWriter, DxfSectionReaderBase } = acad;
  const base = DxfStreamReaderBase?.prototype;
  const text = DxfTextReader?.prototype;
  const writer = DwgObjectWriter?.prototype;
  const sections = DxfSectionReaderBase?.prototype;
  if (typeof base?.decodeString !== 'function' || typeof base?._transformValue !== 'function'
    || typeof text?.readStringLine !== 'function' || GroupCodeValueType?.String === undefined
    || typeof writer?._writeBlockHeader !== 'function' || typeof sections?._readPolylineCodes !== 'function'
    || typeof acad.DxfClassMap?.create !== 'function' || typeof acad.Polyline2D !== 'function'
    || typeof acad.DwgFileHeaderWriterAC18?.prototype?._writeRecords !== 'function') {
    return false;
  }
  keepTextBlanks(base, text, GroupCodeValueType.String);
  decodeWindows1252(base);
  readOldPolylinesWhole(acad, sections);
  indexBlockHeaders(acad, writer);
  countEveryPage(acad.DwgFileHeaderWriterAC18.prototype);
  return true;
}

// ---- text values keep their blanks

// Codes whose string values are the file's structure, which stay trimmed:
// entity and section names, header variable names, subclass markers.
const STRUCTURE_CODES = new Set([0, 9, 100]);

function keepTextBlanks(base, text, stringType) {
  const transform = base._transformValue;
  const readLine = text.readStringLine;
  text._transformValue = function transformValue(type) {
    if (type !== stringType || STRUCTURE_CODES.has(this.dxfCode)) return transform.call(this, type);
    this.keepBlanks = true;
    try {
      return this.readStringLine();
    } finally {
      this.keepBlanks = false;
    }
  };
  text.readStringLine = function readStringLine() {
    if (!this.keepBlanks) return readLine.call(this);
    const data = this._data;
    let end = data.indexOf(0x0a, this._bytePos);
    if (end < 0) end = data.length;
    let lineEnd = end;
    if (lineEnd > this._bytePos && data[lineEnd - 1] === 0x0d) lineEnd -= 1;
    const line = this.decodeString(data.subarray(this._bytePos, lineEnd));
    this._bytePos = end < data.length ? end + 1 : end;
    this.valueRaw = line;
    return line;
  };
}

// ---- code page 1252 as Windows decodes it

// 0x80 to 0x9F; the five bytes the code page leaves undefined stand for
// the control characters of their number, as Windows has them.
const CP1252_HIGH = '\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F'
  + '\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178';

function decodeWindows1252(base) {
  const decode = base.decodeString;
  // The reader makes a decoder for every line; one for each code page does.
  const decoders = new Map();
  base.decodeString = function decodeString(bytes) {
    const label = this.encoding;
    if (label === 'windows-1252') {
      for (let i = 0; i < bytes.length; i++) {
        const b = bytes[i];
        if (b >= 0x80 && b <= 0x9f) {
          let out = '';
          for (const c of bytes) out += c >= 0x80 && c <= 0x9f ? CP1252_HIGH[c - 0x80] : String.fromCharCode(c);
          return out;
        }
      }
    }
    let decoder = decoders.get(label);
    if (decoder === undefined) {
      try {
        decoder = new TextDecoder(label);
      } catch {
        decoder = null;
      }
      decoders.set(label, decoder);
    }
    return decoder ? decoder.decode(bytes) : decode.call(this, bytes);
  };
}

// ---- the groups of a polyline of the older form

function readOldPolylinesWhole(acad, proto) {
  const { DxfClassMap, Polyline2D } = acad;
  const readCodes = proto._readPolylineCodes;
  let whole = null;
  proto._readPolylineCodes = function readPolylineCodes(template, map, subclass) {
    const polyline = template.cadObject;
    // Without a subclass marker the polyline stays the 2D polyline the
    // reader made, whose map of groups is empty: it gets the whole one.
    if (polyline instanceof Polyline2D) {
      const marker = polyline.subclassMarker;
      const own = map.subClasses.get(marker);
      if (own && own.dxfProperties.size === 0) {
        whole ??= DxfClassMap.create(Polyline2D);
        map.subClasses.set(marker, whole);
      }
    }
    return readCodes.call(this, template, map, subclass);
  };
}

// ---- block records written with their lists indexed

function indexBlockHeaders(acad, proto) {
  const { ACadVersion, BlockTypeFlags, DwgReferenceType } = acad;

  // Appends to list what it lacks of more, in order, once each.
  const appendMissing = (list, more) => {
    const seen = new Set(list);
    for (const item of more) {
      if (!seen.has(item)) {
        seen.add(item);
        list.push(item);
      }
    }
  };

  proto._writeBlockHeader = function writeBlockHeader(record) {
    const entities = this._getCompatibleEntities(record.entities);
    const entityByHandle = new Map();
    for (const entity of entities) {
      if (!entityByHandle.has(entity.handle)) entityByHandle.set(entity.handle, entity);
    }
    const ownedEntityHandles = entities.map((entity) => entity.handle);
    const ownedObjectHandles = record.layout == null && record.ownedObjectHandles.length > 0
      ? [...record.ownedObjectHandles]
      : [...ownedEntityHandles];
    appendMissing(ownedObjectHandles, ownedEntityHandles);
    const flags = record.combinedFlags;
    const inserts = this.insertsByBlockName.get(record.name) ?? [];
    const insertHandles = inserts.map((insert) => insert.handle);
    if (record.name.toUpperCase().startsWith('*T')) appendMissing(insertHandles, record.insertHandles);
    appendMissing(insertHandles, inserts.map((insert) => insert.handle));
    const insertsByHandle = new Map(inserts.map((insert) => [insert.handle, insert]));
    this._writeCommonNonEntityData(record);
    // Common: entry name
    if ((flags & BlockTypeFlags.Anonymous) !== 0) {
      this._writer.writeVariableText(record.name.substring(0, 2));
    } else if (record.layout != null) {
      this._writer.writeVariableText(record.name.replace(/[0-9]/g, ''));
    } else {
      this._writer.writeVariableText(record.name);
    }
    this._writeXrefDependantBit({ flags });
    this._writer.writeBit((flags & BlockTypeFlags.Anonymous) !== 0);
    this._writer.writeBit(record.hasAttributes);
    this._writer.writeBit((flags & BlockTypeFlags.XRef) !== 0);
    this._writer.writeBit((flags & BlockTypeFlags.XRefOverlay) !== 0);
    if (this.r2000Plus) this._writer.writeBit(record.isUnloaded);
    if (this.r2004Plus && (flags & BlockTypeFlags.XRef) === 0 && (flags & BlockTypeFlags.XRefOverlay) === 0) {
      this._writer.writeBitLong(ownedObjectHandles.length);
    }
    this._writer.write3BitDouble(record.blockEntity.basePoint);
    this._writer.writeVariableText(record.blockEntity.xRefPath);
    if (this.r2000Plus) {
      for (let i = 0; i < insertHandles.length; i++) this._writer.writeByte(1);
      this._writer.writeByte(0);
      this._writer.writeVariableText(record.blockEntity.comments);
      this._writer.writeBitLong(0);
    }
    if (this.r2007Plus) {
      this._writer.writeBitShort(record.units);
      this._writer.writeBit(record.isExplodable);
      this._writer.writeByte(record.canScale ? 1 : 0);
    }
    this._writer.handleReferenceTyped(DwgReferenceType.HardPointer, 0);
    this._writer.handleReferenceTyped(DwgReferenceType.HardOwnership, record.blockEntity);
    // R13 to R2000: the first and the last entity.
    if (this._version >= ACadVersion.AC1012 && this._version <= ACadVersion.AC1015
      && (flags & BlockTypeFlags.XRef) === 0 && (flags & BlockTypeFlags.XRefOverlay) === 0) {
      if (entities.length > 0) {
        this._writer.handleReferenceTyped(DwgReferenceType.SoftPointer, entities[0]);
        this._writer.handleReferenceTyped(DwgReferenceType.SoftPointer, entities[entities.length - 1]);
      } else {
        this._writer.handleReferenceTyped(DwgReferenceType.SoftPointer, 0);
        this._writer.handleReferenceTyped(DwgReferenceType.SoftPointer, 0);
      }
    }
    if (this.r2004Plus) {
      for (const handle of ownedObjectHandles) {
        const entity = entityByHandle.get(handle);
        if (entity) {
          this._writer.handleReferenceTyped(DwgReferenceType.HardOwnership, entity);
        } else {
          this._writer.handleReferenceTypedHandle(DwgReferenceType.HardOwnership, handle);
        }
      }
    }
    this._writer.handleReferenceTyped(DwgReferenceType.HardOwnership, record.blockEnd);
    if (this.r2000Plus) {
      for (const handle of insertHandles) {
        const insert = insertsByHandle.get(handle);
        if (insert) {
          this._writer.handleReferenceTyped(DwgReferenceType.SoftPointer, insert);
        } else {
          this._writer.handleReferenceTypedHandle(DwgReferenceType.SoftPointer, handle);
        }
      }
      this._writer.handleReferenceTyped(DwgReferenceType.HardPointer, record.layout);
    }
    this._registerObject(record);
  };
}

// ---- the number of pages in the file header

// The file header of the 2004 form and later counts the pages its page map
// lists, the page of the map itself among them, as AutoCAD counts them; the
// writer leaves that one out, and readers take the map for longer than the
// header says (LibreDWG: values out of bounds).
function countEveryPage(proto) {
  const writeRecords = proto._writeRecords;
  proto._writeRecords = function writeRecords_() {
    writeRecords.call(this);
    this.fileHeader.sectionAmount = this._localSectionsMaps.length;
  };
}
