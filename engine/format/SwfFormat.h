#pragma once

// The SWF reader: include this one header for all of it.
//
//   Loading
//     SwfFile::load(bytes)              -> ParseResult<SwfFile>; a broken header
//                                          is refused with the reason in error()
//     SwfLoader(bytes).step(budget)     the same, a slice of unpacking at a time:
//                                       about 10 ms a megabyte here, so a host
//                                       keeps each turn short with 1-4 MB
//     file.header()                     version, frameSize, frameRate (8.8),
//                                       frameCount, compression
//     file.problems()                   damage after the header (truncation,
//                                       bad checksum): loaded anyway
//   Walking tags
//     TagStream s = file.tags();        while (s.next(tag)) {...}; s.error()
//     Tag { code, length, offset, bodyOffset, body, version }
//     tagName(code), tag.reader()       a ByteReader over exactly the body
//     sprite.tags(version)              a DefineSprite's nested stream
//   Parsing a tag: readX(tag) -> ParseResult<X>; on failure error() names
//   the tag, its offset and the field. Views (DataRef, TagStream) point into
//   file.data(), so keep the SwfFile alive while they are used.
//     ControlTags.h  readSetBackgroundColor, readFrameLabel, readFileAttributes,
//                    readExportAssets, readImportAssets (1 and 2), readMetadata,
//                    readScriptLimits, readPasswordTag (Protect, EnableDebugger
//                    1-2), readDoAction, readDoInitAction, readDefineSprite,
//                    readDefineScalingGrid, readSetTabIndex,
//                    readDefineVideoStream
//     DisplayTags.h  readPlaceObject (1-3: matrix, colour transform, ratio,
//                    name, clip depth, clip actions, filters, blend mode),
//                    readRemoveObject (1-2)
//     ShapeTags.h    readDefineShape (1-4), readDefineMorphShape (1-2)
//     BitmapTags.h   readJpegTables, readDefineBits (JPEG 1-4 with alpha and
//                    deblocking), readDefineBitsLossless (1-2)
//     FontTags.h     readDefineFont (1-3, layout), readDefineFontInfo (1-2),
//                    readDefineFontName, readDefineFontAlignZones,
//                    readCsmTextSettings
//     TextTags.h     readDefineText (1-2), readDefineEditText
//     ButtonTags.h   readDefineButton (1-2), readDefineButtonCxform,
//                    readDefineButtonSound
//     SoundTags.h    readDefineSound, readStartSound (1-2),
//                    readSoundStreamHead (1-2), readSoundStreamBlock
//   Checking
//     checkTag(tag), checkTags(stream)  every parse error of a tag or of a
//                                       whole stream, sprites included
//   Low level
//     ByteReader     bounds-checked bytes and bits, sticky error
//     BasicRecords.h Rgba, Rect, Matrix, ColorTransform, DataRef and readers
//     Inflater, LzmaDecoder: the decompressors

#include "engine/format/BasicRecords.h"
#include "engine/format/BitmapTags.h"
#include "engine/format/ButtonTags.h"
#include "engine/format/ByteReader.h"
#include "engine/format/CheckTag.h"
#include "engine/format/ControlTags.h"
#include "engine/format/DisplayTags.h"
#include "engine/format/FontTags.h"
#include "engine/format/ParseResult.h"
#include "engine/format/ShapeTags.h"
#include "engine/format/SoundTags.h"
#include "engine/format/SwfFile.h"
#include "engine/format/SwfLoader.h"
#include "engine/format/Tag.h"
#include "engine/format/TagStream.h"
#include "engine/format/TextTags.h"
