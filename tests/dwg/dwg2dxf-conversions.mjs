// The DWG reader's script (tools/dwg/dwg2dxf.mjs) converts what LibreDWG
// reads into DXF entities: these cases give it objects of the shapes the
// reader hands over and check the DXF groups it writes. Run by the DWG
// tests (DwgHelperScriptTest):
//
//     node dwg2dxf-conversions.mjs /path/to/tools/dwg/dwg2dxf.mjs
//
// Exit status 0 when every case holds; otherwise the failures on standard
// error.

import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';

const script = await import(pathToFileURL(process.argv[2]).href);
const { entityText, blockByHandle, preR13Dimension, whatIsMissing } = script;

// The groups of DXF text as [code, value] pairs.
function groupsOf(text) {
  const lines = text.split('\n');
  const out = [];
  for (let i = 0; i + 1 < lines.length; i += 2) out.push([Number(lines[i]), lines[i + 1]]);
  return out;
}
const values = (groups, code) => groups.filter(([c]) => c === code).map(([, v]) => v);
const one = (groups, code) => {
  const v = values(groups, code);
  assert.equal(v.length, 1, `group ${code}: ${JSON.stringify(v)}`);
  return v[0];
};

const failures = [];
function check(name, f) {
  try {
    f();
  } catch (error) {
    failures.push(`${name}: ${error.message}`);
  }
}

// ---- kinds the import names: a section plane (LibreDWG gives its DXF name,
// SECTION, which is also the word that starts a file's sections).
check('a section plane is named', () => {
  const g = groupsOf(entityText({ type: 'SECTION', layer: 'Cuts', colorIndex: 3 }));
  assert.deepEqual(g[0], [0, 'SECTIONOBJECT']);
  assert.equal(one(g, 8), 'Cuts');
});
check('the words of a file\'s structure are never written as entities', () => {
  for (const type of ['ENDSEC', 'EOF', 'BLOCK', 'ENDBLK', 'SEQEND', 'VERTEX', 'TABLE', 'ENDTAB'])
    assert.equal(entityText({ type, layer: '0' }), '', type);
});

// ---- a table is a reference to the block that draws it, turned as its
// direction says (counterclockwise from the x axis).
check('a turned table', () => {
  blockByHandle.set('2A', { name: '*T7' });
  const cases = [
    [{ x: 1, y: 0 }, 0],
    [{ x: 0, y: 1 }, 90],
    [{ x: -1, y: 0 }, 180],
    [{ x: 0, y: -1 }, -90],
    [{ x: 1, y: Math.sqrt(3) }, 60],
    [{ x: 3, y: -3 }, -45],
  ];
  for (const [direction, degrees] of cases) {
    const g = groupsOf(entityText({ type: 'ACAD_TABLE', layer: '0', blockRecordHandle: '2A',
      startPoint: { x: 5, y: 6, z: 0 }, directionVector: direction }));
    assert.deepEqual(g[0], [0, 'INSERT']);
    assert.equal(one(g, 2), '*T7');
    assert.equal(Number(one(g, 10)), 5);
    assert.equal(Number(one(g, 20)), 6);
    const turn = Number(one(g, 50));
    assert.ok(Math.abs(turn - degrees) < 1e-9, `direction ${JSON.stringify(direction)}: ${turn} degrees`);
  }
  // Without a block it is named, not drawn.
  const g = groupsOf(entityText({ type: 'ACAD_TABLE', layer: '0', blockRecordHandle: '99' }));
  assert.deepEqual(g[0], [0, 'ACAD_TABLE']);
});

// ---- drawings before R13: LibreDWG reads every dimension into the fields
// of an angular one; each DXF point comes from where it put it.
function r11Dimension(fields) {
  const reader = {
    dwg_object_to_entity_tio: () => 1,
    dwg_dynapi_entity_data: (tio, name) => fields[name],
  };
  return groupsOf(entityText(preR13Dimension(reader, {}, { type: 'DIMENSION', layer: 'Dims', handle: '40' })));
}
const P = (x, y) => ({ x, y, z: 0 });
const point = (g, code) => [Number(one(g, code)), Number(one(g, code + 10))];

check('an R11 rotated dimension', () => {
  const g = r11Dimension({ flag: 0, def_pt: P(30, 20), text_midpt: P(25, 21), xline1start_pt: P(10, 5),
    xline1end_pt: P(40, 5), xline2start_pt: P(0, Math.PI / 2), xline2end_pt: P(0, 0) });
  assert.equal(Number(one(g, 70)), 0);
  assert.deepEqual(point(g, 13), [10, 5]);
  assert.deepEqual(point(g, 14), [40, 5]);
  assert.deepEqual(point(g, 10), [30, 20]);
  assert.deepEqual(point(g, 11), [25, 21]);
  assert.ok(Math.abs(Number(one(g, 50)) - 90) < 1e-9);
  assert.equal(values(g, 15).length, 0);
});
check('an R11 aligned dimension stays aligned', () => {
  // Its obliqueness in the third point's x, as for a rotated one.
  const g = r11Dimension({ flag: 1, def_pt: P(30, 20), text_midpt: P(25, 21), xline1start_pt: P(10, 5),
    xline1end_pt: P(40, 25), xline2start_pt: P(0.5, 0), xline2end_pt: P(0, 0) });
  assert.equal(Number(one(g, 70)), 1);
  assert.deepEqual(point(g, 13), [10, 5]);
  assert.deepEqual(point(g, 14), [40, 25]);
  assert.ok(Math.abs(Number(one(g, 52)) - 0.5 * 180 / Math.PI) < 1e-9);
  assert.equal(values(g, 15).length, 0);
  assert.equal(values(g, 16).length, 0);
  assert.equal(values(g, 50).length, 0);
});
check('an R11 angular dimension keeps its four points', () => {
  const g = r11Dimension({ flag: 2, def_pt: P(30, 20), text_midpt: P(25, 21), xline1start_pt: P(0, 0),
    xline1end_pt: P(10, 0), xline2start_pt: P(0, 1), xline2end_pt: P(10, 11) });
  assert.equal(Number(one(g, 70)), 2);
  assert.deepEqual(point(g, 13), [0, 0]);
  assert.deepEqual(point(g, 14), [10, 0]);
  assert.deepEqual(point(g, 15), [0, 1]);
  assert.deepEqual(point(g, 16), [10, 11]);
});
check('an R11 dimension without its text point leaves it out', () => {
  const g = r11Dimension({ flag: 0, def_pt: P(30, 20), text_midpt: P(0, 0), xline1start_pt: P(10, 5),
    xline1end_pt: P(40, 5), xline2start_pt: P(0, 0), xline2end_pt: P(0, 0) });
  assert.equal(values(g, 11).length, 0);
  assert.deepEqual(point(g, 10), [30, 20]);
});

// ---- a drawing the reader found errors in is refused when its lists name
// objects the reader did not find, or when it has no model space.
function readerOf(objects) {
  return {
    dwg_get_num_objects: () => objects.length,
    dwg_get_object: (data, i) => objects[i],
    dwg_object_get_fixedtype: (obj) => obj.type,
    dwg_object_to_object_tio: (obj) => obj,
    dwg_dynapi_entity_data: (tio, name) => tio[name],
    dwg_ptr_to_object_ref_ptr_array: (list) => list,
    dwg_ref_get_absref: (ref) => ref.absolute,
    dwg_ref_get_object: (ref) => ref.object,
    dwg_entity_block_header_get_block: (tio) => ({ name: tio.name }),
  };
}
const TYPES = { DWG_TYPE_BLOCK_HEADER: 49, DWG_TYPE_LAYER_CONTROL: 50 };
const ref = (absolute, found = true) => ({ absolute, object: found ? { absolute } : 0 });
const header = (name, refs) => ({ type: 49, name, num_owned: refs.length, entities: refs });

check('a drawing without model space is refused', () => {
  const objects = [header('*Paper_Space', [ref(1)]), { type: 50, num_entries: 1, entries: [ref(2)] }];
  assert.equal(whatIsMissing(readerOf(objects), TYPES, {}, 1, false), 'the reader found no model space in it');
});
check('a drawing with its model space and every object is read', () => {
  const objects = [header('*Model_Space', [ref(1), ref(2)]), header('*Paper_Space', []),
    { type: 50, num_entries: 1, entries: [ref(3)] }];
  assert.equal(whatIsMissing(readerOf(objects), TYPES, {}, 1, false), '');
  // Without errors, nothing is looked for.
  assert.equal(whatIsMissing(readerOf([header('*Paper_Space', [])]), TYPES, {}, 0, false), '');
});
check('a drawing whose lists name objects the reader did not find is refused', () => {
  const objects = [header('*Model_Space', [ref(1), ref(2, false), ref(3)])];
  assert.equal(whatIsMissing(readerOf(objects), TYPES, {}, 1, false),
    'the reader found only 2 of the 3 objects its lists name');
});

if (failures.length > 0) {
  process.stderr.write(failures.join('\n') + '\n');
  process.exitCode = 1;
} else {
  process.stderr.write('every conversion case holds\n');
}
