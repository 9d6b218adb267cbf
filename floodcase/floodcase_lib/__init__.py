"""floodcase: builds a run directory for gridprep, dikeprep and sheetflow from GIS data."""
