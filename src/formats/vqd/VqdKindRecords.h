#pragma once
// The writer and reader functions of each object kind, which the tables of
// VqdRecords.cpp list. Writers answer the number of records written;
// readers make the object of a record whose head has been converted.

#include "formats/vqd/VqdRecords.h"

#include <memory>

int WriteVqdNothing(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdLine(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdPolygon(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdBezier(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdCubic(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdRectangle(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdRoundedRectangle(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdEllipse(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdCircle(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdArc(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdParallelLine(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdParallelPolygon(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdGroup(const CVQShape& shape, ClassicWriteContext& context);
int WriteVqdBitmap(const CVQShape& shape, ClassicWriteContext& context);

std::unique_ptr<CVQShape> ReadVqdLine(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdPolygon(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdSmoothedPolygon(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdBezier(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdCubic(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdRectangle(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdRoundedRectangle(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdEllipse(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdCircle(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdArc(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdEllipticArc(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdParallelLine(VqdRecordReader& reader);
std::unique_ptr<CVQShape> ReadVqdParallelPolygon(VqdRecordReader& reader);
// An empty group; its members join it when the layer has been read.
std::unique_ptr<CVQShape> ReadVqdGroup(VqdRecordReader& reader);
// No object: the record's placement into reader.m_bitmap, for the caller
// to make the object with the image of the bitmap block it names.
std::unique_ptr<CVQShape> ReadVqdBitmap(VqdRecordReader& reader);
